// One request of the timer in the main window: its share, its total, its
// state, its days and the way to send it. Changes go to the owner as actions.
import type { JSX } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { pauseRow, redistribute, resumeRow, setAbsolute, soloRow } from '../core/actions';
import { formatDuration, secondsPerHour } from '../core/duration';
import { shownFieldTexts, useSettings } from '../core/settings';
import type { RequestRow } from '../core/view_state';
import { CalendarIcon } from '../kit/CalendarIcon';
import { copyLinkOnMiddleClick } from '../kit/copy_link';
import { rowColor } from '../kit/row_color';
import { sectionLabelStyle } from '../kit/section_styles';
import { SoloSplitButton } from '../kit/SoloSplitButton';
import { badgeStyle, iconButtonStyle } from './icon_button';
import { OpenIcon } from './icons';
import { sharePercent } from './main_model';
import { openRequest } from './row_commands';

export interface MainRequestRowProps {
  r: RequestRow;
  total: number;
  index: number;
  onFinish: (id: string) => void;
  onCal: (id: string) => void;
  editing: boolean;
  onEdit: (id: string | null) => void;
  onMenu: (event: MouseEvent, row: RequestRow) => void;
}

const fieldTextStyles: JSX.CSSProperties[] = [
  { fontSize: 12.5, fontWeight: 600, color: 'var(--text)' },
  { fontSize: 11, color: 'var(--text2)' },
];
const laterFieldTextStyle: JSX.CSSProperties = { fontSize: 10, color: 'var(--text3)' };
const oneLine: JSX.CSSProperties = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' };

export function FieldTexts({ texts, styles, later }: { texts: string[]; styles: JSX.CSSProperties[]; later: JSX.CSSProperties }) {
  return (
    <div style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 1 }}>
      {texts.map((text, i) => (
        <div key={i} data-field-text style={{ ...oneLine, ...(styles[i] ?? later) }}>
          {text}
        </div>
      ))}
    </div>
  );
}

/** The open button of a row or a history entry: opens the task in brix, a middle press copies its link. */
export function OpenButton({ tno }: { tno: string }) {
  return (
    <button
      type="button"
      data-open
      title="Otevřít požadavek v Brixu (prostřední tlačítko: zkopírovat odkaz)"
      style={{ ...iconButtonStyle, width: 22, height: 22 }}
      onClick={() => openRequest(tno)}
      onMouseDown={copyLinkOnMiddleClick(tno)}
    >
      <OpenIcon />
    </button>
  );
}

export function MainRequestRow({ r, total, index, onFinish, onCal, editing, onEdit, onMenu }: MainRequestRowProps) {
  const { appFields } = useSettings();
  // The total editor's value; null until the slider moves, so confirming an
  // untouched editor sends nothing and an active row's time gathered since
  // the editor opened is never taken back.
  const [editorValue, setEditorValue] = useState<number | null>(null);
  useEffect(() => {
    if (editing) setEditorValue(null);
  }, [editing]);

  const color = rowColor(index);
  const share = sharePercent(r.held, total);
  const paused = r.status === 'paused';
  const shownValue = editorValue ?? r.held;
  const dayCount = r.days.length;

  const confirm = (): void => {
    if (editorValue !== null) setAbsolute(r.id, editorValue);
    onEdit(null);
  };

  return (
    <div
      data-row={r.id}
      data-status={r.status}
      onContextMenu={(event) => onMenu(event as unknown as MouseEvent, r)}
      style={{
        display: 'flex',
        flexDirection: 'column',
        background: 'var(--surface2)',
        border: `1px solid ${editing ? 'var(--accent)' : 'var(--border)'}`,
        boxShadow: editing ? '0 0 0 1px var(--accent)' : undefined,
        borderRadius: 'var(--radiusSm)',
        opacity: paused ? 0.82 : 1,
        marginBottom: 6,
      }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 8, padding: '8px 10px' }}>
        <span style={{ width: 9, height: 9, borderRadius: '50%', background: color, flex: 'none' }} />
        <FieldTexts texts={shownFieldTexts(r, appFields)} styles={fieldTextStyles} later={laterFieldTextStyle} />
        <OpenButton tno={r.tno} />
        <span
          data-tno
          style={{
            fontFamily: 'var(--mono)',
            fontSize: 9.5,
            padding: '2px 5px',
            borderRadius: 5,
            background: 'var(--surface3)',
            color: 'var(--text2)',
            flex: 'none',
          }}
        >
          {r.tno}
        </span>
        <input
          type="range"
          data-share
          min={0}
          max={100}
          step={1}
          value={share}
          style={{ width: 100, flex: 'none' }}
          onInput={(event) => redistribute(r.id, Number((event.currentTarget as HTMLInputElement).value) / 100)}
        />
        <span data-share-percent style={{ fontSize: 11, width: 38, textAlign: 'right', fontVariantNumeric: 'tabular-nums', flex: 'none' }}>
          {share}%
        </span>
        <span
          data-held
          style={{ fontFamily: 'var(--mono)', fontSize: 13, fontWeight: 600, width: 70, textAlign: 'right', flex: 'none' }}
        >
          {formatDuration(r.held)}
        </span>
        <button
          type="button"
          data-days
          title="Dny rozložení času (kalendář)"
          style={{ ...iconButtonStyle, position: 'relative' }}
          onClick={() => onCal(r.id)}
        >
          <CalendarIcon />
          {dayCount > 1 && (
            <span data-badge style={badgeStyle('var(--accent)', 'var(--accentFg)')}>
              {dayCount}
            </span>
          )}
        </button>
        <button
          type="button"
          data-edit
          title="Upravit celkový čas"
          style={{
            ...iconButtonStyle,
            fontSize: 12,
            ...(editing ? { color: 'var(--accent)', borderColor: 'var(--accent)' } : {}),
          }}
          onClick={() => onEdit(editing ? null : r.id)}
        >
          ✎
        </button>
        {paused ? (
          <SoloSplitButton
            main="▶"
            mainTitle="Spustit — vrátit mezi aktivní"
            onMain={() => resumeRow(r.id)}
            soloTitle="Spustit jen tento — pozastavit všechny ostatní aktivní"
            onSolo={() => soloRow(r.id)}
            tone="accent"
            height={26}
            mainWidth={28}
            exclWidth={17}
            fontSize={10}
          />
        ) : (
          <button
            type="button"
            data-pause-row
            title="Pozastavit — přestane sbírat čas"
            style={{ ...iconButtonStyle, width: 45, height: 26, fontSize: 10, fontWeight: 600 }}
            onClick={() => pauseRow(r.id)}
          >
            ❚❚
          </button>
        )}
        <button
          type="button"
          data-finish
          title="Odeslat tento úkol – odeslat čas a případně ho ukončit"
          style={{
            fontSize: 10.5,
            fontWeight: 600,
            padding: '5px 9px',
            borderRadius: 'var(--radiusSm)',
            border: '1px solid var(--border2)',
            background: 'transparent',
            color: 'var(--text)',
            cursor: 'pointer',
            flex: 'none',
          }}
          onClick={() => onFinish(r.id)}
        >
          Odeslat
        </button>
      </div>
      {editing && (
        <div
          data-total-editor
          style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '8px 10px', borderTop: '1px solid var(--border)' }}
        >
          <span style={{ ...sectionLabelStyle, whiteSpace: 'nowrap' }}>Celkový čas</span>
          <input
            type="range"
            data-total
            min={0}
            max={r.held + 8 * secondsPerHour}
            step={1}
            value={shownValue}
            style={{ flex: 1 }}
            onInput={(event) => setEditorValue(Number((event.currentTarget as HTMLInputElement).value))}
          />
          <span
            data-total-value
            style={{ fontFamily: 'var(--mono)', fontSize: 14, fontWeight: 600, color: 'var(--accent)', width: 80 }}
          >
            {formatDuration(shownValue)}
          </span>
          <button
            type="button"
            data-confirm
            title="Potvrdit"
            style={{ ...iconButtonStyle, color: 'var(--accent)', borderColor: 'var(--accent)' }}
            onClick={confirm}
          >
            ✓
          </button>
          <button type="button" data-cancel title="Zrušit" style={iconButtonStyle} onClick={() => onEdit(null)}>
            ✕
          </button>
        </div>
      )}
    </div>
  );
}
