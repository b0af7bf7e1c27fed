// A small stroked calendar, drawn in the current text colour.
import { LineIcon } from './LineIcon';

export function CalendarIcon() {
  return (
    <LineIcon size={11}>
      <rect x={2} y={3.2} width={10} height={9} rx={1.3} />
      <line x1={2} y1={6.2} x2={12} y2={6.2} />
      <line x1={4.6} y1={1.8} x2={4.6} y2={4.2} />
      <line x1={9.4} y1={1.8} x2={9.4} y2={4.2} />
    </LineIcon>
  );
}
