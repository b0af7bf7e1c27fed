// The cards that resolve idle, away and pause time, and the snooze card of a
// stopped timer. They keep only their slider position; everything else is an
// owner action.
import { useRef, useState } from 'preact/hooks';
import { applyAway, applyIdle, applyPause, dismissAway, dismissIdle, dismissPause, snooze } from '../core/actions';
import { formatDuration } from '../core/duration';
import type { ViewState } from '../core/view_state';
import { CalendarIcon } from '../kit/CalendarIcon';
import { noticeCardStyle } from '../kit/notice_card_style';
import { snoozeChoices, snoozeRemaining } from '../kit/snooze';
import { timerStatus } from '../kit/timer_status';
import { useSteppedPulse, type Pulse } from '../kit/stepped_pulse';
import { cardAmount, pauseAddDisabled } from './card_model';
import { badgeStyle } from './icon_button';
import { outlinedButton } from './StatusBanners';

export const pauseColor = '#8b5cf6';
export const awayColor = '#4d7cff';

interface Kind {
  name: string;
  color: string;
  /** Text colour on filled elements of the kind's colour. */
  onColor: string;
  tint: string;
  border: string;
  caption: string;
  sign: string;
  apply: string;
  leave: string;
}

const idleKind: Kind = {
  name: 'Nečinnost',
  color: 'var(--idle)',
  onColor: '#1a0c00',
  tint: 'rgba(255,157,60,.1)',
  border: 'rgba(255,157,60,.32)',
  caption: 'odečíst',
  sign: '−',
  apply: 'Odečíst vše',
  leave: 'Ponechat',
};
const awayKind: Kind = {
  name: 'Mimo PC',
  color: awayColor,
  onColor: '#fff',
  tint: 'rgba(77,124,255,.1)',
  border: 'rgba(77,124,255,.32)',
  caption: 'přidat',
  sign: '+',
  apply: 'Přidat',
  leave: 'Nezapočítat',
};
const pauseKind: Kind = {
  ...awayKind,
  name: 'Pauza',
  color: pauseColor,
  tint: 'rgba(139,92,246,.1)',
  border: 'rgba(139,92,246,.32)',
};

/** A running period's dot, as the style sheet's "pulse", in four steps. */
const dotPulse: Pulse = { cycleMs: 1_400, from: 1, to: 0.45, steps: 4 };

interface CardProps {
  kind: Kind;
  cardKind: 'idle' | 'away' | 'pause';
  total: number;
  explanation: string;
  pulsing: boolean;
  dayCount: number;
  onEdit: () => void;
  onApply: (amount: number) => void;
  onLeave: () => void;
  applyDisabled?: boolean;
  applyTitle?: string;
}

function ResolutionCard(props: CardProps) {
  const { kind, total } = props;
  const [position, setPosition] = useState(100);
  const amount = cardAmount(position, total);
  const dot = useRef<HTMLSpanElement>(null);
  useSteppedPulse(dot, props.pulsing, dotPulse);
  return (
    <div
      data-card={props.cardKind}
      style={noticeCardStyle(kind.tint, kind.border, 14)}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        <span
          ref={dot}
          data-dot
          style={{
            width: 8,
            height: 8,
            borderRadius: '50%',
            background: kind.color,
          }}
        />
        <div>
          <div style={{ fontSize: 12, fontWeight: 600 }}>
            {kind.name}{' '}
            <span data-card-total style={{ fontFamily: 'var(--mono)', color: kind.color }}>
              {formatDuration(total)}
            </span>
          </div>
          <div data-explanation style={{ fontSize: 11, color: 'var(--text3)' }}>
            {props.explanation}
          </div>
        </div>
      </div>
      <div style={{ flex: 1, minWidth: 180, display: 'flex', alignItems: 'center', gap: 8 }}>
        <span style={{ fontSize: 10.5, color: 'var(--text3)' }}>{kind.caption}</span>
        <input
          type="range"
          data-card-slider
          min={0}
          max={100}
          step={1}
          value={position}
          style={{ flex: 1 }}
          onInput={(event) => setPosition(Number((event.currentTarget as HTMLInputElement).value))}
        />
        <span
          data-amount
          style={{ fontFamily: 'var(--mono)', fontSize: 11, color: kind.color, width: 60, textAlign: 'right' }}
        >
          {kind.sign}
          {formatDuration(amount)}
        </span>
      </div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        <button
          type="button"
          data-card-days
          title="Rozdělení po dnech — upravit nebo smazat"
          style={{
            position: 'relative',
            width: 32,
            height: 28,
            display: 'inline-flex',
            alignItems: 'center',
            justifyContent: 'center',
            borderRadius: 'var(--radiusSm)',
            border: '1px solid var(--border2)',
            background: 'transparent',
            color: 'var(--text2)',
            cursor: 'pointer',
          }}
          onClick={props.onEdit}
        >
          <CalendarIcon />
          {props.dayCount > 1 && (
            <span data-badge style={badgeStyle(kind.color, kind.onColor)}>
              {props.dayCount}
            </span>
          )}
        </button>
        <button
          type="button"
          data-apply
          disabled={props.applyDisabled}
          title={props.applyTitle}
          style={{
            fontSize: 11.5,
            fontWeight: 700,
            padding: '6px 12px',
            borderRadius: 'var(--radiusSm)',
            border: 'none',
            background: kind.color,
            color: kind.onColor,
            cursor: props.applyDisabled ? 'default' : 'pointer',
            opacity: props.applyDisabled ? 0.5 : 1,
          }}
          onClick={() => props.onApply(amount)}
        >
          {kind.apply}
        </button>
        <button
          type="button"
          data-leave
          style={outlinedButton}
          onClick={props.onLeave}
        >
          {kind.leave}
        </button>
      </div>
    </div>
  );
}

export function IdleCard({ idle, dayCount, onEdit }: { idle: number; dayCount: number; onEdit: () => void }) {
  return (
    <ResolutionCard
      kind={idleKind}
      cardKind="idle"
      total={idle}
      explanation="bez myši a klávesnice"
      pulsing
      dayCount={dayCount}
      onEdit={onEdit}
      onApply={(amount) => applyIdle(amount)}
      onLeave={dismissIdle}
    />
  );
}

export function AwayCard({ away, dayCount, onEdit }: { away: number; dayCount: number; onEdit: () => void }) {
  return (
    <ResolutionCard
      kind={awayKind}
      cardKind="away"
      total={away}
      explanation="zamčeno / odpojeno · čas se nezapočítal"
      pulsing={false}
      dayCount={dayCount}
      onEdit={onEdit}
      onApply={(amount) => applyAway(amount)}
      onLeave={dismissAway}
    />
  );
}

export interface PauseCardProps {
  pause: number;
  live: boolean;
  canAdd: boolean;
  dayCount: number;
  onEdit: () => void;
}

export function PauseCard({ pause, live, canAdd, dayCount, onEdit }: PauseCardProps) {
  return (
    <ResolutionCard
      kind={pauseKind}
      cardKind="pause"
      total={pause}
      explanation={live ? 'čas se teď nezapočítává' : 'během pauzy · čas se nezapočítal'}
      pulsing={live}
      dayCount={dayCount}
      onEdit={onEdit}
      onApply={(amount) => applyPause(amount)}
      onLeave={dismissPause}
      applyDisabled={pauseAddDisabled(pause, canAdd)}
      applyTitle={canAdd ? undefined : 'Nejdřív aktivuj požadavek, do kterého se má čas přidat'}
    />
  );
}

export function SnoozeCard({ s }: { s: ViewState }) {
  const remaining = snoozeRemaining(s.snoozeUntil);
  const status = timerStatus(s);
  return (
    <div
      data-card="snooze"
      style={noticeCardStyle('rgba(255,60,60,.1)', 'rgba(255,60,60,.32)', 12)}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
        <span style={{ fontSize: 13, fontWeight: 700, fontFamily: 'var(--mono)', color: 'var(--danger)', letterSpacing: -0.5 }}>
          ❚❚
        </span>
        <div>
          <div style={{ fontSize: 12, fontWeight: 600 }}>{status.label}</div>
          {remaining !== null && (
            <div data-snooze-left style={{ fontSize: 11, color: 'var(--text2)' }}>
              {'upozornění odloženo · zbývá '}
              <span style={{ fontFamily: 'var(--mono)', color: 'var(--idle)' }}>{remaining}</span>
            </div>
          )}
        </div>
      </div>
      <div style={{ marginLeft: 'auto', display: 'flex', alignItems: 'center', gap: 6 }}>
        <span style={{ fontSize: 10.5, color: 'var(--text3)' }}>odložit upozornění</span>
        {snoozeChoices.map((minutes) => (
          <button
            type="button"
            key={minutes}
            data-snooze={minutes}
            style={{
              fontSize: 11,
              fontWeight: 600,
              padding: '4px 8px',
              borderRadius: 'var(--radiusSm)',
              border: '1px solid var(--border2)',
              background: 'var(--surface2)',
              color: 'var(--text)',
              cursor: 'pointer',
            }}
            onClick={() => snooze(minutes)}
          >
            {minutes}m
          </button>
        ))}
      </div>
    </div>
  );
}
