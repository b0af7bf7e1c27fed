// Placeholder until the alert window's view is built; it only names itself.
export function AlertWindow() {
  return (
    <div data-view="AlertWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      AlertWindow
    </div>
  );
}
