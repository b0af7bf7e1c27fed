// Placeholder until the settings window's view is built; it only names itself.
export function SettingsWindow() {
  return (
    <div data-view="SettingsWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      SettingsWindow
    </div>
  );
}
