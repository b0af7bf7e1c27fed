// One unlogged request in the panel: open, colour, texts, time, share and the row's controls.
import type { JSX } from 'preact';
import { pauseRow, resumeRow, soloRow } from '../core/actions';
import { formatDuration, roundHalfUp } from '../core/duration';
import type { FieldPref } from '../core/settings';
import { shownFieldTexts } from '../core/settings';
import type { RequestRow } from '../core/timer_types';
import { emit, invoke } from '../platform';
import { copyLinkOnMiddleClick } from '../kit/copy_link';
import { rowColor } from '../kit/row_color';
import { SoloSplitButton } from '../kit/SoloSplitButton';
import { OpenOutIcon } from './icons';
import { hidePanel } from './panel_commands';

export interface PanelRowProps {
  row: RequestRow;
  /** The row's index in `requests`: it picks the colour. */
  index: number;
  /** Percent of the total unlogged time. */
  share: number;
  fields: readonly FieldPref[];
}

const ellipsis: JSX.CSSProperties = { overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', minWidth: 0 };

const smallButton: JSX.CSSProperties = {
  display: 'inline-flex',
  alignItems: 'center',
  justifyContent: 'center',
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--border2)',
  background: 'var(--surface2)',
  color: 'var(--text2)',
  cursor: 'pointer',
  flex: 'none',
  padding: 0,
};

export function PanelRow({ row, index, share, fields }: PanelRowProps) {
  const texts = shownFieldTexts(row, fields);
  const active = row.status === 'active';
  return (
    <div data-panel-row={row.id} style={{ display: 'flex', alignItems: 'center', gap: 8, fontSize: 11 }}>
      <button
        type="button"
        data-row-open
        title="Otevřít požadavek v Brixu (prostřední tlačítko: zkopírovat odkaz)"
        onMouseDown={copyLinkOnMiddleClick(row.tno)}
        onClick={() => void invoke('open_request', { tno: row.tno }).catch(() => undefined)}
        style={{ ...smallButton, width: 20, height: 20 }}
      >
        <OpenOutIcon />
      </button>
      <span
        data-dot
        style={{ width: 7, height: 7, borderRadius: '50%', background: rowColor(index), opacity: active ? 1 : 0.4, flex: 'none' }}
      />
      <span data-row-texts title={texts.join(' · ')} style={{ display: 'flex', gap: 6, flex: 1, minWidth: 0 }}>
        {texts.length > 0 ? <span style={{ ...ellipsis, fontWeight: 700, color: 'var(--text)', flexShrink: 0, maxWidth: '60%' }}>{texts[0]}</span> : null}
        {texts.length > 1 ? <span style={{ ...ellipsis, color: 'var(--text3)' }}>{texts.slice(1).join(' · ')}</span> : null}
      </span>
      <span data-row-held style={{ fontFamily: 'var(--mono)', fontVariantNumeric: 'tabular-nums', flex: 'none' }}>
        {formatDuration(row.held)}
      </span>
      <span data-row-share style={{ width: 30, textAlign: 'right', color: 'var(--text2)', flex: 'none' }}>
        {roundHalfUp(share)}%
      </span>
      {active ? (
        <button
          type="button"
          data-row-pause
          title="Pozastavit"
          onClick={() => pauseRow(row.id)}
          style={{ ...smallButton, width: 36, height: 17, fontSize: 9, letterSpacing: '-1px' }}
        >
          ❚❚
        </button>
      ) : (
        <SoloSplitButton
          main="▶"
          mainTitle="Spustit"
          onMain={() => resumeRow(row.id)}
          soloTitle="Spustit jen tento — pozastavit všechny ostatní aktivní"
          onSolo={() => soloRow(row.id)}
          tone="accent"
          height={17}
          mainWidth={22}
          exclWidth={14}
          fontSize={9}
          soloFontSize={11}
        />
      )}
      <button
        type="button"
        data-row-finish
        title="Odeslat tento úkol – odeslat čas a případně ho ukončit"
        onClick={() => {
          void emit('open-finish', { id: row.id }).catch(() => undefined);
          hidePanel();
        }}
        style={{ ...smallButton, height: 20, padding: '0 8px', fontSize: 10.5, fontWeight: 600, color: 'var(--text)' }}
      >
        Odeslat
      </button>
    </div>
  );
}
