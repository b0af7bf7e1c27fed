// Placeholder until the update prompt window's view is built; it only names itself.
export function UpdatePromptWindow() {
  return (
    <div data-view="UpdatePromptWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      UpdatePromptWindow
    </div>
  );
}
