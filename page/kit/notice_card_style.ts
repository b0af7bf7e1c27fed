// The tinted card above the content of the panel and the main window: the
// update offer and the idle, away, pause and snooze cards.
import type { JSX } from 'preact';

export function noticeCardStyle(background: string, border: string, gap: number): JSX.CSSProperties {
  return {
    display: 'flex',
    flexWrap: 'wrap',
    alignItems: 'center',
    gap,
    marginBottom: 14,
    padding: '10px 13px',
    borderRadius: 'var(--radiusSm)',
    background,
    border: `1px solid ${border}`,
  };
}
