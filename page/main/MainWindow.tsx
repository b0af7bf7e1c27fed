// Placeholder until the main window's view is built; it only names itself.
export function MainWindow() {
  return (
    <div data-view="MainWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      MainWindow
    </div>
  );
}
