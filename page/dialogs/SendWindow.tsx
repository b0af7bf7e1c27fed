// Placeholder until the send dialog window's view is built; it only names itself.
export function SendWindow() {
  return (
    <div data-view="SendWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      SendWindow
    </div>
  );
}
