// The panel's card: timer status, unlogged totals, the share bar, every
// unlogged request with its controls, the snooze box and the footer.
import type { JSX } from 'preact';
import { useRef } from 'preact/hooks';
import { snooze, togglePause } from '../core/actions';
import { formatDuration } from '../core/duration';
import { shareOfTotal } from '../core/percent';
import { activeUnlogged, totalUnlogged } from '../core/selectors';
import { useSettings } from '../core/settings';
import { useViewState } from '../core/store';
import { rowColor } from '../kit/row_color';
import { snoozeChoices, snoozeRemaining } from '../kit/snooze';
import { useSteppedPulse, type Pulse } from '../kit/stepped_pulse';
import { timerStatus } from '../kit/timer_status';
import { useEntrance } from '../kit/use_entrance';
import { useSignIn } from '../kit/use_sign_in';
import { WarningCard } from '../kit/WarningCard';
import { PinIcon } from './icons';
import { hidePanel } from './panel_commands';
import { PanelRow } from './PanelRow';
import { PanelUpdateSlot } from './PanelUpdateSlot';

export interface PanelContentProps {
  onOpenApp: () => void;
  onOpenSend: () => void;
  onOpenAdd: () => void;
  pinned: boolean;
  onTogglePin: () => void;
}

const cardStyle: JSX.CSSProperties = {
  position: 'relative',
  width: 560,
  padding: '12px 14px 13px',
  background: 'var(--surface-solid)',
  border: '1px solid var(--border2)',
  borderTop: 'none',
  borderRadius: '0 0 var(--radius) var(--radius)',
  boxShadow: 'var(--shadow)',
  color: 'var(--text)',
};

const footerButton: JSX.CSSProperties = {
  height: 28,
  padding: '0 12px',
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--border2)',
  background: 'var(--surface2)',
  color: 'var(--text)',
  fontSize: 12,
  fontWeight: 600,
  cursor: 'pointer',
};

/** The running dot's pulse, as the style sheet's "pulse", in four steps. */
const statusPulse: Pulse = { cycleMs: 1_600, from: 1, to: 0.45, steps: 4 };

/** Each listed row's share of the total in percent, 0 to 100 (0 when nothing is unlogged). */
export function rowShares(held: readonly number[], total: number): number[] {
  return held.map((h) => shareOfTotal(h, total));
}

export function PanelContent({ onOpenApp, onOpenSend, onOpenAdd, pinned, onTogglePin }: PanelContentProps) {
  const state = useViewState();
  const { appFields } = useSettings();
  const signIn = useSignIn();
  const status = timerStatus(state);
  const total = totalUnlogged(state);
  const active = activeUnlogged(state);
  const listed = state.requests.flatMap((row, index) => (row.status === 'historical' ? [] : [{ row, index }]));
  const shares = rowShares(listed.map(({ row }) => row.held), total);
  const remaining = snoozeRemaining(state.snoozeUntil);
  const statusDot = useRef<HTMLSpanElement>(null);
  const entrance = useEntrance('slidedown .14s ease-out');
  useSteppedPulse(statusDot, !status.paused, statusPulse);
  let segmentStart = 0;

  return (
    <div
      data-view="PanelContent"
      data-connection={state.connection}
      style={{ ...cardStyle, animation: entrance.animation }}
      onAnimationEnd={entrance.onAnimationEnd}
    >
      <button
        type="button"
        data-panel="pin"
        aria-pressed={pinned}
        title={pinned ? 'Odepnout — panel se zase skryje po odjetí myší' : 'Přišpendlit — panel zůstane otevřený'}
        onClick={onTogglePin}
        style={{
          position: 'absolute',
          top: 4,
          right: 4,
          zIndex: 1,
          width: 18,
          height: 18,
          padding: 0,
          display: 'inline-flex',
          alignItems: 'center',
          justifyContent: 'center',
          borderRadius: 6,
          cursor: 'pointer',
          border: `1px solid ${pinned ? 'var(--accent)' : 'var(--border2)'}`,
          background: pinned ? 'var(--accentDim)' : 'var(--surface2)',
          color: pinned ? 'var(--accent)' : 'var(--text3)',
        }}
      >
        <PinIcon filled={pinned} />
      </button>

      <PanelUpdateSlot />

      {signIn.loggedIn === false ? (
        <WarningCard
          title="Nejsi přihlášen(a) do brixu"
          desc="Stopky jsou v brixu – bez přihlášení je Chronodeck nevidí a neovládá."
          error={signIn.error}
          actionLabel={signIn.busy ? 'Přihlašuji…' : 'Přihlásit se'}
          actionTitle="Otevře přihlášení do brixu v prohlížeči"
          busy={signIn.busy}
          onAction={() => {
            hidePanel();
            void signIn.login();
          }}
          style={{ marginBottom: 11, marginRight: 22 }}
        />
      ) : null}

      <div data-panel="status" style={{ display: 'flex', alignItems: 'center', gap: 10, paddingRight: 22, marginBottom: 10 }}>
        <span
          ref={statusDot}
          data-panel="status-dot"
          style={{
            width: 8,
            height: 8,
            borderRadius: '50%',
            flex: 'none',
            background: status.color,
            boxShadow: `0 0 0 3px ${status.paused ? 'rgba(255,93,93,.2)' : 'var(--accentDim)'}`,

          }}
        />
        <span data-panel="status-label" style={{ fontSize: 11, fontWeight: 600, color: status.color, letterSpacing: '.02em' }}>
          {status.label}
        </span>
        <span style={{ marginLeft: 'auto', display: 'flex', alignItems: 'baseline', gap: 5 }}>
          <span
            data-panel="total"
            title="Celkem nezalogováno — aktivní i pozastavené požadavky"
            style={{ fontFamily: 'var(--mono)', fontSize: 22, fontVariantNumeric: 'tabular-nums', color: 'var(--text)' }}
          >
            {formatDuration(total)}
          </span>
          <span
            data-panel="active"
            title="Z toho jen právě aktivní (běžící) požadavky"
            style={{ fontFamily: 'var(--mono)', fontSize: 12, color: 'var(--accent)' }}
          >
            ({formatDuration(active)})
          </span>
        </span>
      </div>

      <div
        data-panel="share-bar"
        style={{ position: 'relative', height: 8, borderRadius: 4, overflow: 'hidden', background: 'var(--surface3)', marginBottom: 10 }}
      >
        {listed.map(({ row, index }, i) => {
          const left = segmentStart;
          segmentStart += shares[i];
          return (
            <span
              key={row.id}
              data-segment={row.id}
              style={{
                position: 'absolute',
                top: 0,
                bottom: 0,
                left: `${left}%`,
                width: `${shares[i]}%`,
                background: rowColor(index),
                opacity: row.status === 'active' ? 1 : 0.4,
              }}
            />
          );
        })}
      </div>

      <div data-panel="rows" style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
        {listed.map(({ row, index }, i) => (
          <PanelRow key={row.id} row={row} index={index} share={shares[i]} fields={appFields} />
        ))}
      </div>

      {status.paused ? (
        <div
          data-panel="snooze"
          style={{
            display: 'flex',
            alignItems: 'center',
            gap: 8,
            marginTop: 10,
            padding: '6px 10px',
            borderRadius: 'var(--radiusSm)',
            background: 'rgba(255,60,60,.1)',
            border: '1px solid rgba(255,60,60,.3)',
            fontSize: 11,
          }}
        >
          <span style={{ color: 'var(--danger)', fontWeight: 600 }}>Odložit upozornění</span>
          {remaining ? (
            <span data-panel="snooze-left" style={{ fontFamily: 'var(--mono)', color: 'var(--idle)' }}>
              zbývá {remaining}
            </span>
          ) : null}
          <span style={{ marginLeft: 'auto', display: 'flex', gap: 4 }}>
            {snoozeChoices.map((minutes) => (
              <button
                key={minutes}
                type="button"
                data-snooze={minutes}
                onClick={() => snooze(minutes)}
                style={{ ...footerButton, height: 20, padding: '0 7px', fontSize: 10.5 }}
              >
                {minutes}m
              </button>
            ))}
          </span>
        </div>
      ) : null}

      <div data-panel="footer" style={{ display: 'flex', gap: 7, marginTop: 12 }}>
        <button
          type="button"
          data-panel="pause"
          disabled={status.pauseDisabled}
          onClick={() => togglePause()}
          style={{
            ...footerButton,
            ...(status.paused
              ? { background: 'var(--danger)', color: '#fff', border: '1px solid var(--danger)' }
              : { background: 'var(--surface2)', color: 'var(--text)', border: '1px solid var(--border2)' }),
            opacity: status.pauseDisabled ? 0.45 : 1,
            cursor: status.pauseDisabled ? 'not-allowed' : 'pointer',
          }}
        >
          {status.paused ? 'Pokračovat' : 'Pauza'}
        </button>
        <button type="button" data-panel="add" title="Přidat požadavek" onClick={onOpenAdd} style={footerButton}>
          +
        </button>
        <button
          type="button"
          data-panel="send"
          onClick={onOpenSend}
          style={{ ...footerButton, flex: 1, background: 'var(--accent)', color: 'var(--accentFg)', border: '1px solid var(--accent)' }}
        >
          Odeslat čas
        </button>
        <button type="button" data-panel="open-app" title="Rozbalit aplikaci" onClick={onOpenApp} style={footerButton}>
          ⤢
        </button>
      </div>
    </div>
  );
}
