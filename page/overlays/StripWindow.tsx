// Placeholder until the strip window's view is built; it only names itself.
export function StripWindow() {
  return (
    <div data-view="StripWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      StripWindow
    </div>
  );
}
