// Placeholder until the add dialog window's view is built; it only names itself.
export function AddWindow() {
  return (
    <div data-view="AddWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      AddWindow
    </div>
  );
}
