// Idle, away or pause time day by day: the user lowers or deletes single days
// of a copy and confirms it; closing without confirming keeps every day.
import { useState } from 'preact/hooks';
import { ageLabel, dayLabel } from '../core/dates';
import { formatDuration } from '../core/duration';
import type { DayMap } from '../core/view_state';
import { dialogCloseStyle, dialogHeaderStyle } from '../kit/dialog_styles';
import { ModalShell } from '../kit/ModalShell';
import { daySliderMax, datesNewestFirst, daysTotal, deleteDay, setDay } from './day_editor_model';
import { iconButtonStyle } from './icon_button';
import { BinIcon } from './icons';

export interface DayEditorProps {
  title: string;
  hint: string;
  color: string;
  days: DayMap;
  onConfirm: (days: DayMap) => void;
  onClose: () => void;
}

export function DayEditor({ title, hint, color, days, onConfirm, onClose }: DayEditorProps) {
  // Taken once: later changes of the server's days do not enter the edit.
  const [edited, setEdited] = useState<DayMap>(() => ({ ...days }));
  const dates = datesNewestFirst(edited);

  return (
    <ModalShell onClose={onClose} width={440}>
      <div data-day-editor style={dialogHeaderStyle}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ fontSize: 13, fontWeight: 700 }}>{title}</div>
          <div style={{ fontSize: 10.5, color: 'var(--text2)' }}>{hint}</div>
        </div>
        <span
          data-editor-total
          style={{ fontFamily: 'var(--mono)', fontSize: 17, fontWeight: 600, color, fontVariantNumeric: 'tabular-nums' }}
        >
          {formatDuration(daysTotal(edited))}
        </span>
        <button type="button" data-close style={{ ...dialogCloseStyle, marginLeft: 0 }} onClick={onClose}>
          ✕
        </button>
      </div>
      <div style={{ padding: '12px 15px', display: 'flex', flexDirection: 'column', gap: 6, maxHeight: 340, overflowY: 'auto' }}>
        {dates.length === 0 ? (
          <div data-no-days style={{ fontSize: 11, color: 'var(--text3)', textAlign: 'center' }}>
            Žádné dny — vše smazáno.
          </div>
        ) : (
          dates.map((date) => (
            <div
              key={date}
              data-editor-day={date}
              style={{
                display: 'flex',
                alignItems: 'center',
                gap: 10,
                padding: '6px 10px',
                background: 'var(--surface2)',
                border: '1px solid var(--border)',
                borderRadius: 'var(--radiusSm)',
              }}
            >
              <div style={{ width: 92, flex: 'none' }}>
                <div style={{ fontSize: 11.5, fontWeight: 600 }}>{dayLabel(date)}</div>
                <div style={{ fontSize: 9.5, color: 'var(--text3)' }}>{ageLabel(date)}</div>
              </div>
              <input
                type="range"
                data-day-slider
                min={0}
                max={daySliderMax(days, date)}
                step={1}
                value={edited[date] ?? 0}
                style={{ flex: 1 }}
                onInput={(event) => {
                  const value = Number((event.currentTarget as HTMLInputElement).value);
                  setEdited((current) => setDay(current, date, value));
                }}
              />
              <span
                data-day-value
                style={{ fontFamily: 'var(--mono)', fontSize: 12, color, width: 64, textAlign: 'right', flex: 'none' }}
              >
                {formatDuration(edited[date] ?? 0)}
              </span>
              <button
                type="button"
                data-delete-day
                title="Smazat tento den"
                style={{ ...iconButtonStyle, color: 'var(--text3)' }}
                onClick={() => setEdited((current) => deleteDay(current, date))}
              >
                <BinIcon />
              </button>
            </div>
          ))
        )}
      </div>
      <div style={{ padding: '0 15px 14px' }}>
        <button
          type="button"
          data-confirm-days
          style={{
            width: '100%',
            padding: '9px 12px',
            fontSize: 12,
            fontWeight: 700,
            border: 'none',
            borderRadius: 'var(--radiusSm)',
            background: 'var(--accent)',
            color: 'var(--accentFg)',
            cursor: 'pointer',
          }}
          onClick={() => {
            onConfirm(edited);
            onClose();
          }}
        >
          Potvrdit
        </button>
      </div>
    </ModalShell>
  );
}
