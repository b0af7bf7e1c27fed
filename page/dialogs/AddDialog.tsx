// Placeholder until the add dialog is built: a titled card with a close button,
// filling its window when bare and over a dimmed backdrop otherwise.

export interface AddDialogProps {
  onClose: () => void;
  bare?: boolean;
}

export function AddDialog({ onClose, bare = false }: AddDialogProps) {
  const card = (
    <div
      data-view="AddDialog"
      onClick={(event) => event.stopPropagation()}
      style={{
        width: bare ? '100%' : 560,
        height: bare ? '100vh' : undefined,
        background: 'var(--surface-solid)',
        border: 'var(--bw) solid var(--border2)',
        borderRadius: 'var(--radius)',
        color: 'var(--text)',
        display: 'flex',
        alignItems: 'center',
        padding: '13px 15px',
      }}
    >
      <span style={{ flex: 1, fontWeight: 600 }}>Přidat požadavek</span>
      <button type="button" onClick={onClose}>✕</button>
    </div>
  );
  if (bare) return card;
  return (
    <div
      onClick={onClose}
      style={{
        position: 'absolute',
        inset: 0,
        background: 'rgba(0,0,0,.55)',
        zIndex: 100,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        padding: 20,
      }}
    >
      {card}
    </div>
  );
}
