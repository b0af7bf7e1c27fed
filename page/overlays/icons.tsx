// The panel's two line icons, 11 × 11 px in the current text colour.

/** A pin, outlined or (pinned) filled. */
export function PinIcon({ filled }: { filled: boolean }) {
  return (
    <svg width="11" height="11" viewBox="0 0 11 11" aria-hidden="true" fill={filled ? 'currentColor' : 'none'}
      stroke="currentColor" stroke-width="1.1" stroke-linejoin="round" stroke-linecap="round">
      <path d="M4 1.2h3l-.4 3.1 1.6 1.6H2.8l1.6-1.6z" />
      <path d="M5.5 5.9v3.9" fill="none" />
    </svg>
  );
}

/** An arrow leaving a box: open outside the program. */
export function OpenOutIcon() {
  return (
    <svg width="11" height="11" viewBox="0 0 11 11" aria-hidden="true" fill="none" stroke="currentColor"
      stroke-width="1.1" stroke-linejoin="round" stroke-linecap="round">
      <path d="M8.5 6.3v2.6a.6.6 0 0 1-.6.6H2.1a.6.6 0 0 1-.6-.6V3.1a.6.6 0 0 1 .6-.6h2.6" />
      <path d="M6.5 1.5h3v3M9.3 1.7 5 6" />
    </svg>
  );
}
