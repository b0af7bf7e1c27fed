// One task the add dialog offers: open it in brix, its texts, its priority or
// plan estimate, and the control that starts, pauses or resumes it.
import type { JSX } from 'preact';
import { pauseRow, resumeRow, soloRow } from '../core/actions';
import type { FieldPref } from '../core/settings';
import { shownFieldTexts } from '../core/settings';
import type { RequestRow } from '../core/timer_types';
import { copyLinkOnMiddleClick } from '../kit/copy_link';
import { SoloSplitButton } from '../kit/SoloSplitButton';
import { invoke } from '../platform';
import { noPriorityColor, priorityColor, type OfferedTask } from './add_logic';
import { OpenTaskIcon, PauseIcon, PlayIcon } from './add_icons';

type Style = JSX.CSSProperties;

const glyphButtonStyle: Style = {
  display: 'inline-flex',
  alignItems: 'center',
  justifyContent: 'center',
  height: 26,
  padding: 0,
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--border2)',
  background: 'var(--surface3)',
  color: 'var(--text2)',
  cursor: 'pointer',
  flex: 'none',
};

const ellipsis: Style = { overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' };

export interface OfferedTaskRowProps {
  task: OfferedTask;
  fields: readonly FieldPref[];
  /** Plan rows: the estimate text, or null; helpdesk rows: undefined. */
  estimate?: string | null;
  /** A plan task's row in the timer (active or paused), which gets pause or resume controls. */
  timerRow: RequestRow | null;
  starting: boolean;
  onStart: (solo: boolean) => void;
}

function OpenTaskButton({ tno }: { tno: string }) {
  return (
    <button
      type="button"
      data-part="open-task"
      title={`Otevřít ${tno} v brixu (prostřední tlačítko: zkopírovat odkaz)`}
      style={{ ...glyphButtonStyle, width: 26 }}
      onClick={() => void invoke('open_request', { tno }).catch(() => undefined)}
      onMouseDown={copyLinkOnMiddleClick(tno)}
    >
      <OpenTaskIcon />
    </button>
  );
}

function SolvedMark() {
  return (
    <span data-part="solved" title="Vyřešeno – měřit jde dál" style={{ color: '#3ddc84', fontWeight: 700, flex: 'none' }}>
      ✓
    </span>
  );
}

function PriorityBadge({ priority }: { priority: OfferedTask['priority'] }) {
  const name = priority?.name ? priority.name : null;
  const color = name ? priorityColor(name) : noPriorityColor;
  return (
    <span
      data-part="priority"
      style={{
        display: 'inline-flex',
        alignItems: 'center',
        gap: 4,
        fontSize: 9,
        fontWeight: 700,
        letterSpacing: '.04em',
        textTransform: 'uppercase',
        color,
        whiteSpace: 'nowrap',
      }}
    >
      <span style={{ width: 6, height: 6, borderRadius: '50%', background: color }} />
      {name ?? 'Bez priority'}
    </span>
  );
}

function RowControls({ timerRow, starting, onStart }: Pick<OfferedTaskRowProps, 'timerRow' | 'starting' | 'onStart'>) {
  if (timerRow?.status === 'active') {
    return (
      <button
        type="button"
        data-action="pause"
        title="Pozastavit"
        style={{ ...glyphButtonStyle, width: 45 }}
        onClick={() => pauseRow(timerRow.id)}
      >
        <PauseIcon />
      </button>
    );
  }
  if (timerRow?.status === 'paused') {
    return (
      <SoloSplitButton
        main={<PlayIcon />}
        mainTitle="Spustit"
        onMain={() => resumeRow(timerRow.id)}
        soloTitle="Spustit jen tento — pozastavit všechny ostatní aktivní"
        onSolo={() => soloRow(timerRow.id)}
        tone="accent"
        height={26}
        mainWidth={28}
        exclWidth={17}
        fontSize={11}
      />
    );
  }
  return (
    <span data-part="start" style={starting ? { opacity: 0.5, pointerEvents: 'none' } : undefined}>
      <SoloSplitButton
        main={starting ? 'Spouštím…' : 'Aktivovat'}
        mainTitle="Aktivovat — přidat k aktivním (v brixu Počítat čas)"
        onMain={() => onStart(false)}
        soloTitle="Aktivovat jen tento — pozastavit všechny ostatní aktivní (v brixu Počítat jen tento)"
        onSolo={() => onStart(true)}
        tone="accent"
        height={26}
        mainPadding="0 11px"
        exclWidth={17}
        fontSize={10.5}
      />
    </span>
  );
}

export function OfferedTaskRow({ task, fields, estimate, timerRow, starting, onStart }: OfferedTaskRowProps) {
  const texts = shownFieldTexts(task, fields);
  const isPlan = estimate !== undefined;
  return (
    <div
      data-task={task.tno}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 9,
        padding: '7px 10px',
        background: 'var(--surface2)',
        border: '1px solid var(--border)',
        borderRadius: 'var(--radiusSm)',
      }}
    >
      <OpenTaskButton tno={task.tno} />
      {task.resolved && <SolvedMark />}
      <div style={{ flex: 1, minWidth: 0 }}>
        {texts.map((text, index) => (
          <div
            key={index}
            style={
              index === 0
                ? { ...ellipsis, fontSize: 12, fontWeight: 600, color: 'var(--text)' }
                : { ...ellipsis, fontSize: 10.5, color: 'var(--text2)' }
            }
          >
            {text}
          </div>
        ))}
      </div>
      <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'flex-end', gap: 2, flex: 'none' }}>
        {isPlan ? (
          estimate && (
            <span data-part="estimate" style={{ fontFamily: 'var(--mono)', fontSize: 13, fontWeight: 700, color: 'var(--text2)' }}>
              ≈{estimate}
            </span>
          )
        ) : (
          <PriorityBadge priority={task.priority} />
        )}
        <span style={{ fontFamily: 'var(--mono)', fontSize: 9.5, color: 'var(--text3)' }}>{task.tno}</span>
      </div>
      <RowControls timerRow={isPlan ? timerRow : null} starting={starting} onStart={onStart} />
    </div>
  );
}
