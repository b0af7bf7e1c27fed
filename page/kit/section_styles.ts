// A section caption followed by a rule that fills the rest of its line.
import type { JSX } from 'preact';

export const sectionLabelStyle: JSX.CSSProperties = {
  fontSize: 10,
  fontWeight: 600,
  letterSpacing: '.08em',
  textTransform: 'uppercase',
  color: 'var(--text3)',
};

export const sectionRuleStyle: JSX.CSSProperties = {
  flex: 1,
  height: 1,
  background: 'var(--border)',
};
