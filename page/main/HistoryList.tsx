// The worked days of the last two months, newest first, from which any task
// can be started again.
import type { JSX } from 'preact';
import { useState } from 'preact/hooks';
import { ageLabel, dayLabel } from '../core/dates';
import { formatDuration } from '../core/duration';
import { shownFieldTexts, useSettings } from '../core/settings';
import type { ViewState } from '../core/view_state';
import { sectionRuleStyle } from '../kit/section_styles';
import { SoloSplitButton } from '../kit/SoloSplitButton';
import { groupHistoryByDay, historyDaysStep, initialHistoryDays } from './history_groups';
import { FieldTexts, OpenButton } from './MainRequestRow';
import { startFromHistory } from './row_commands';

const entryTextStyles: JSX.CSSProperties[] = [
  { fontSize: 12, fontWeight: 600, color: 'var(--text)' },
  { fontSize: 10.5, color: 'var(--text2)' },
];
const laterEntryTextStyle: JSX.CSSProperties = { fontSize: 9.5, color: 'var(--text3)' };

export function HistoryList({ s }: { s: ViewState }) {
  const { appFields } = useSettings();
  const [shown, setShown] = useState(initialHistoryDays);
  const days = groupHistoryByDay(s.history);

  if (days.length === 0) {
    return (
      <div data-history-empty style={{ fontSize: 11, color: 'var(--text3)' }}>
        Za poslední dva měsíce žádné odpracované hodiny.
      </div>
    );
  }

  return (
    <div data-history>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 13 }}>
        {days.slice(0, shown).map((day) => (
          <div key={day.date} data-history-day={day.date}>
            <div style={{ display: 'flex', alignItems: 'center', gap: 8, marginBottom: 6 }}>
              <span style={{ fontSize: 11.5, fontWeight: 700 }}>{dayLabel(day.date)}</span>
              <span style={{ fontSize: 10, color: 'var(--text3)' }}>{ageLabel(day.date)}</span>
              <span style={sectionRuleStyle} />
            </div>
            <div style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
              {day.entries.map((entry) => (
                <div
                  key={entry.tno}
                  data-history-entry={entry.tno}
                  style={{
                    display: 'flex',
                    alignItems: 'center',
                    gap: 8,
                    padding: '6px 10px',
                    background: 'var(--surface2)',
                    border: '1px solid var(--border)',
                    borderRadius: 'var(--radiusSm)',
                  }}
                >
                  <FieldTexts texts={shownFieldTexts(entry, appFields)} styles={entryTextStyles} later={laterEntryTextStyle} />
                  <OpenButton tno={entry.tno} />
                  <span style={{ fontFamily: 'var(--mono)', fontSize: 9.5, color: 'var(--text3)', flex: 'none' }}>{entry.tno}</span>
                  <span
                    data-logged
                    style={{
                      fontFamily: 'var(--mono)',
                      fontSize: 12,
                      color: 'var(--text2)',
                      width: 60,
                      textAlign: 'right',
                      flex: 'none',
                    }}
                  >
                    {formatDuration(entry.logged)}
                  </span>
                  {entry.nodeId !== undefined && entry.nodeId !== null && (
                    <SoloSplitButton
                      main="Aktivovat"
                      mainTitle="Aktivovat – přidat k aktivním (v brixu Počítat čas)"
                      onMain={() => void startFromHistory(entry.nodeId, false)}
                      soloTitle="Aktivovat jen tento – pozastavit všechny ostatní aktivní (v brixu Počítat jen tento)"
                      onSolo={() => void startFromHistory(entry.nodeId, true)}
                      tone="muted"
                      height={26}
                      mainPadding="0 10px"
                      exclWidth={17}
                      fontSize={10.5}
                    />
                  )}
                </div>
              ))}
            </div>
          </div>
        ))}
      </div>
      {days.length > shown && (
        <button
          type="button"
          data-history-more
          style={{
            width: '100%',
            marginTop: 12,
            padding: '8px 10px',
            fontSize: 11.5,
            fontWeight: 600,
            background: 'var(--surface2)',
            border: '1px solid var(--border)',
            borderRadius: 'var(--radiusSm)',
            color: 'var(--text2)',
            cursor: 'pointer',
          }}
          onClick={() => setShown((n) => n + historyDaysStep)}
        >
          Zobrazit více · další měsíc
        </button>
      )}
    </div>
  );
}
