// The frame of the small line icons: a 14-unit grid stroked in the current text colour.
import type { ComponentChildren } from 'preact';

export function LineIcon({ size = 12, children }: { size?: number; children: ComponentChildren }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 14 14"
      fill="none"
      stroke="currentColor"
      stroke-width={1.4}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}
