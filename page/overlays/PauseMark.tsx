// The stopped sign beside the strip's time.
export function PauseMark() {
  return (
    <span data-mark="pause" style={{ color: 'var(--danger)', fontSize: 8, letterSpacing: '-1.5px' }}>
      ❚❚
    </span>
  );
}
