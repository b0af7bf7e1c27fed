// Placeholder until the hotspot window's view is built; it only names itself.
export function HotspotWindow() {
  return (
    <div data-view="HotspotWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      HotspotWindow
    </div>
  );
}
