// Placeholder until the panel window's view is built; it only names itself.
export function PanelWindow() {
  return (
    <div data-view="PanelWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      PanelWindow
    </div>
  );
}
