// The add dialog's glyphs, drawn in the current text colour.
export function OpenTaskIcon() {
  return (
    <svg width={13} height={13} viewBox="0 0 16 16" fill="none" stroke="currentColor" stroke-width={1.5} stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
      <path d="M9 2.5h4.5V7" />
      <path d="M13.5 2.5 7.5 8.5" />
      <path d="M12 9.5v3a1 1 0 0 1-1 1H3.5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1h3" />
    </svg>
  );
}

export function SearchIcon() {
  return (
    <svg width={13} height={13} viewBox="0 0 16 16" fill="none" stroke="currentColor" stroke-width={1.5} stroke-linecap="round" aria-hidden="true" style={{ color: 'var(--text3)', flex: 'none' }}>
      <circle cx={7} cy={7} r={4.5} />
      <path d="M10.5 10.5 14 14" />
    </svg>
  );
}

export function PlayIcon() {
  return (
    <svg width={11} height={11} viewBox="0 0 12 12" fill="currentColor" aria-hidden="true">
      <path d="M3 1.5v9l7.5-4.5z" />
    </svg>
  );
}

export function PauseIcon() {
  return (
    <svg width={11} height={11} viewBox="0 0 12 12" fill="currentColor" aria-hidden="true">
      <rect x={2} y={1.5} width={3} height={9} rx={0.6} />
      <rect x={7} y={1.5} width={3} height={9} rx={0.6} />
    </svg>
  );
}
