// Two joined buttons: start this row (main) and run only this row, pausing every other active one (solo).
import type { ComponentChildren, JSX } from 'preact';

export interface SoloSplitButtonProps {
  main: ComponentChildren;
  onMain: () => void;
  mainTitle?: string;
  onSolo: () => void;
  soloTitle?: string;
  /** "accent" (default) or anything else for the muted look. */
  tone?: string;
  height?: number;
  mainWidth?: number;
  mainPadding?: number | string;
  exclWidth?: number;
  fontSize?: number;
  soloFontSize?: number;
}

export function SoloSplitButton({
  main,
  onMain,
  mainTitle,
  onSolo,
  soloTitle,
  tone = 'accent',
  height,
  mainWidth,
  mainPadding,
  exclWidth,
  fontSize,
  soloFontSize = 12,
}: SoloSplitButtonProps) {
  const accent = tone === 'accent';
  const common: JSX.CSSProperties = {
    height,
    fontWeight: 600,
    display: 'inline-flex',
    alignItems: 'center',
    justifyContent: 'center',
    border: `1px solid ${accent ? 'var(--accent)' : 'var(--border2)'}`,
    background: accent ? 'var(--accentDim)' : 'transparent',
    color: accent ? 'var(--accent)' : 'var(--text2)',
    cursor: 'pointer',
    lineHeight: 1,
  };
  return (
    <span data-kit="solo-split" style={{ display: 'inline-flex', flex: 'none' }}>
      <button
        type="button"
        data-part="main"
        title={mainTitle}
        onClick={onMain}
        style={{
          ...common,
          fontSize,
          width: mainWidth,
          padding: mainPadding ?? 0,
          borderRight: 'none',
          borderRadius: 'var(--radiusSm) 0 0 var(--radiusSm)',
        }}
      >
        {main}
      </button>
      <button
        type="button"
        data-part="solo"
        title={soloTitle}
        onClick={onSolo}
        style={{
          ...common,
          fontSize: soloFontSize,
          fontWeight: 800,
          width: exclWidth,
          padding: 0,
          borderRadius: '0 var(--radiusSm) var(--radiusSm) 0',
        }}
      >
        !
      </button>
    </span>
  );
}
