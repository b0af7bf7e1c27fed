// A small stroked calendar, drawn in the current text colour.
export function CalendarIcon() {
  return (
    <svg
      width={11}
      height={11}
      viewBox="0 0 14 14"
      fill="none"
      stroke="currentColor"
      stroke-width={1.4}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      <rect x={2} y={3.2} width={10} height={9} rx={1.3} />
      <line x1={2} y1={6.2} x2={12} y2={6.2} />
      <line x1={4.6} y1={1.8} x2={4.6} y2={4.2} />
      <line x1={9.4} y1={1.8} x2={9.4} y2={4.2} />
    </svg>
  );
}
