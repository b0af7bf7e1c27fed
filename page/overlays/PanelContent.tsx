// Placeholder until the panel's body is built: it names itself and wires its
// callbacks to plain buttons so the hosts (panel window, development preview) work.

export interface PanelContentProps {
  onOpenApp: () => void;
  onOpenSend: () => void;
  onOpenAdd: () => void;
  pinned: boolean;
  onTogglePin: () => void;
}

export function PanelContent({ onOpenApp, onOpenSend, onOpenAdd, pinned, onTogglePin }: PanelContentProps) {
  return (
    <div
      data-view="PanelContent"
      style={{
        width: 560,
        padding: '12px 14px 13px',
        background: 'var(--surface-solid)',
        border: '1px solid var(--border2)',
        borderTop: 'none',
        borderRadius: '0 0 var(--radius) var(--radius)',
        boxShadow: 'var(--shadow)',
        display: 'flex',
        gap: 7,
        alignItems: 'center',
      }}
    >
      <span style={{ flex: 1, color: 'var(--text2)' }}>PanelContent</span>
      <button type="button" title="Přidat požadavek" onClick={onOpenAdd}>+</button>
      <button type="button" onClick={onOpenSend}>Odeslat čas</button>
      <button type="button" title="Rozbalit aplikaci" onClick={onOpenApp}>⤢</button>
      <button
        type="button"
        aria-pressed={pinned}
        title={pinned ? 'Odepnout — panel se zase skryje po odjetí myší' : 'Přišpendlit — panel zůstane otevřený'}
        onClick={onTogglePin}
      >
        {pinned ? 'pinned' : 'pin'}
      </button>
    </div>
  );
}
