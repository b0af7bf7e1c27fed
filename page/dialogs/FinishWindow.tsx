// Placeholder until the finish dialog window's view is built; it only names itself.
export function FinishWindow() {
  return (
    <div data-view="FinishWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      FinishWindow
    </div>
  );
}
