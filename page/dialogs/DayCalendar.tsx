// "Rozložit do dní": over which days one request's unlogged time is spread. A
// click adds or removes a day, the wheel changes a day's weight.
import type { JSX } from 'preact';
import { useState } from 'preact/hooks';
import { adjustDayWeight, equalizeDays, toggleDay } from '../core/actions';
import { today } from '../core/dates';
import { formatDuration, formatHoursMinutes } from '../core/duration';
import { useViewState } from '../core/store';
import { dialogCloseStyle } from '../kit/dialog_styles';
import { ModalShell } from '../kit/ModalShell';
import {
  calendarCells,
  calendarStatus,
  cellClick,
  monthNames,
  monthOf,
  shiftMonth,
  weekdayHeaders,
  wheelWeightDelta,
  type CalendarCell,
} from './calendar_logic';

export interface DayCalendarProps {
  id: string;
  onClose: () => void;
  bare?: boolean;
}

type Style = JSX.CSSProperties;

const ellipsis: Style = { overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' };
const smallButton: Style = {
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--border2)',
  background: 'var(--surface2)',
  color: 'var(--text2)',
  cursor: 'pointer',
};
const monthButton: Style = { ...smallButton, width: 26, height: 24, fontSize: 13, padding: 0 };

function cellStyle(cell: CalendarCell): Style {
  return {
    position: 'relative',
    height: 42,
    borderRadius: 'var(--radiusSm)',
    background: cell.active ? 'var(--accentDim)' : 'var(--surface2)',
    border: `1px solid ${cell.active ? (cell.over ? 'var(--danger)' : 'var(--accent)') : 'var(--border)'}`,
    opacity: cell.future ? 0.3 : cell.inMonth ? 1 : 0.45,
    cursor: cell.future ? 'not-allowed' : 'pointer',
    boxSizing: 'border-box',
  };
}

export function DayCalendar({ id, onClose, bare = false }: DayCalendarProps) {
  const state = useViewState();
  const [shown, setShown] = useState(() => monthOf(new Date()));
  const [lastDayWarned, setLastDayWarned] = useState(false);
  const row = state.requests.find((r) => r.id === id);
  if (!row) return null;

  const todayText = today();
  const cells = calendarCells(shown, row, todayText);
  const status = calendarStatus(row, lastDayWarned);

  const click = (cell: CalendarCell): void => {
    const outcome = cellClick(cell, row);
    if (outcome === 'warnLastDay') setLastDayWarned(true);
    if (outcome !== 'toggle') return;
    setLastDayWarned(false);
    toggleDay(row.id, cell.date);
  };
  const wheel = (cell: CalendarCell, event: WheelEvent): void => {
    if (!cell.active) return;
    event.preventDefault();
    adjustDayWeight(row.id, cell.date, wheelWeightDelta(event.deltaY));
  };

  return (
    <ModalShell onClose={onClose} width={470} bare={bare} name="calendar" view="DayCalendar">
      <div style={{ display: 'flex', alignItems: 'center', gap: 9, padding: '13px 15px', borderBottom: '1px solid var(--border)' }}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ ...ellipsis, fontSize: 13, fontWeight: 700 }}>{row.project}</div>
          <div style={{ ...ellipsis, fontSize: 10.5, color: 'var(--text2)' }}>{row.desc}</div>
        </div>
        <button type="button" style={dialogCloseStyle} onClick={onClose}>
          ✕
        </button>
      </div>
      <div style={{ padding: '14px 15px', overflowY: 'auto' }}>
        <div style={{ display: 'flex', alignItems: 'flex-end', gap: 10, marginBottom: 12 }}>
          <div>
            <div
              style={{ fontSize: 9.5, fontWeight: 600, letterSpacing: '.07em', textTransform: 'uppercase', color: 'var(--text3)' }}
            >
              Rozložit do dní
            </div>
            <div style={{ display: 'flex', alignItems: 'baseline', gap: 8 }}>
              <span
                data-part="total"
                style={{ fontFamily: 'var(--mono)', fontSize: 24, fontWeight: 600, fontVariantNumeric: 'tabular-nums' }}
              >
                {formatDuration(row.held)}
              </span>
              <span data-part="day-count" style={{ fontSize: 11, color: 'var(--text2)' }}>
                {row.days.length} dní
              </span>
            </div>
          </div>
          <button
            type="button"
            data-action="equalize"
            style={{ ...smallButton, marginLeft: 'auto', fontSize: 10.5, fontWeight: 600, padding: '6px 10px' }}
            onClick={() => equalizeDays(row.id)}
          >
            Rovnoměrně
          </button>
        </div>
        <div style={{ display: 'flex', alignItems: 'center', gap: 8, marginBottom: 8 }}>
          <button type="button" data-action="previous-month" style={monthButton} onClick={() => setShown((m) => shiftMonth(m, -1))}>
            ‹
          </button>
          <span data-part="month" style={{ flex: 1, textAlign: 'center', fontSize: 12, fontWeight: 700 }}>
            {monthNames[shown.month]} {shown.year}
          </span>
          <button type="button" data-action="next-month" style={monthButton} onClick={() => setShown((m) => shiftMonth(m, 1))}>
            ›
          </button>
        </div>
        <div style={{ display: 'grid', gridTemplateColumns: 'repeat(7, 1fr)', gap: 3, marginBottom: 3 }}>
          {weekdayHeaders.map((head) => (
            <span
              key={head}
              style={{ textAlign: 'center', fontSize: 9, fontWeight: 700, letterSpacing: '.04em', color: 'var(--text3)' }}
            >
              {head}
            </span>
          ))}
        </div>
        <div data-part="grid" style={{ display: 'grid', gridTemplateColumns: 'repeat(7, 1fr)', gap: 3 }}>
          {cells.map((cell) => (
            <div
              key={cell.date}
              data-date={cell.date}
              data-active={cell.active ? 'true' : undefined}
              data-over={cell.over ? 'true' : undefined}
              style={cellStyle(cell)}
              onClick={() => click(cell)}
              onWheel={(event) => wheel(cell, event)}
            >
              <span
                style={{
                  position: 'absolute',
                  top: 4,
                  left: 6,
                  fontSize: 11,
                  fontWeight: 600,
                  color: cell.active ? '#fff' : cell.inMonth ? 'var(--text2)' : 'var(--text3)',
                }}
              >
                {cell.day}
              </span>
              {cell.active && cell.seconds > 0 && (
                <span
                  data-part="cell-time"
                  style={{
                    position: 'absolute',
                    bottom: 4,
                    left: 6,
                    fontFamily: 'var(--mono)',
                    fontSize: 9.5,
                    fontWeight: 600,
                    color: cell.over ? 'var(--danger)' : 'var(--accent)',
                  }}
                >
                  {formatHoursMinutes(cell.seconds)}
                </span>
              )}
            </div>
          ))}
        </div>
        <div style={{ display: 'flex', alignItems: 'center', gap: 6, fontSize: 10.5, color: 'var(--text3)', margin: '10px 0 12px' }}>
          <span
            style={{
              width: 11,
              height: 11,
              borderRadius: 3,
              background: 'var(--accentDim)',
              border: '1px solid var(--accent)',
              boxSizing: 'border-box',
            }}
          />
          klik přepíná · kolečko mění poměr
          <span data-part="status" style={{ marginLeft: 'auto', color: status.danger ? 'var(--danger)' : 'var(--text2)' }}>
            {status.text}
          </span>
        </div>
        <button
          type="button"
          data-action="done"
          style={{
            width: '100%',
            fontSize: 12,
            fontWeight: 700,
            padding: 9,
            borderRadius: 'var(--radiusSm)',
            border: 'none',
            background: 'var(--accent)',
            color: 'var(--accentFg)',
            cursor: 'pointer',
          }}
          onClick={onClose}
        >
          Hotovo
        </button>
      </div>
    </ModalShell>
  );
}
