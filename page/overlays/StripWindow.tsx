// The always-visible strip: the unlogged time and the running requests in one
// thin, click-through line at the preferred display's edge. Its window also
// owns the timer state; this is only its view.
import { useEffect, useRef } from 'preact/hooks';
import { formatDuration } from '../core/duration';
import { onOwnerBeat } from '../core/owner_beat';
import { activeUnlogged, isStopped, totalUnlogged } from '../core/selectors';
import { ownerKnowsTimer } from '../core/session';
import { shownFieldTexts, useSettings } from '../core/settings';
import { subscribeViewState, useViewState, viewStore } from '../core/store';
import { rowColor } from '../kit/row_color';
import { placeAtEdge, placeHotspot, startTopmostReassert } from '../kit/window_geometry';
import { emit, insideFramework, listen } from '../platform';
import { startAlertNeedSignal } from './alert_need';
import { PauseMark } from './PauseMark';
import { usePlacement } from './placement';

export function StripWindow() {
  const state = useViewState();
  const { stripTimeScope, stripFields } = useSettings();
  const root = useRef<HTMLDivElement>(null);
  const label = useRef<HTMLSpanElement>(null);

  // The hotspot lies over the label, so it is placed once the strip stands.
  usePlacement(root, async () => {
    if (!root.current) return;
    await placeAtEdge(root.current);
    if (label.current) await placeHotspot(label.current);
  });
  useEffect(() => startTopmostReassert(), []);
  // The strip's window holds the timer state: it tells the alert window when the alert is due.
  useEffect(() => {
    if (!insideFramework || viewStore.role() !== 'owner') return;
    return startAlertNeedSignal({
      get: viewStore.get,
      timerKnown: ownerKnowsTimer,
      subscribe: subscribeViewState,
      emit,
      listen,
      beat: onOwnerBeat,
      now: Date.now,
    });
  }, []);

  const total = totalUnlogged(state);
  const active = activeUnlogged(state);
  const onlyActive = stripTimeScope === 'active';
  const stopped = isStopped(state);
  const tooltip = onlyActive
    ? `Jen aktivní požadavky · celkem nezalogováno ${formatDuration(total)}`
    : `Celkem nezalogováno · jen aktivní ${formatDuration(active)}`;
  const listed = state.requests.flatMap((row, index) => (row.status === 'active' ? [{ row, index }] : []));

  return (
    <div
      ref={root}
      data-view="StripWindow"
      style={{
        display: 'inline-flex',
        alignItems: 'center',
        gap: 8,
        whiteSpace: 'nowrap',
        fontSize: 9.5,
        fontWeight: 600,
        background: 'var(--surface)',
        padding: '0 12px 3px',
      }}
    >
      <span
        ref={label}
        data-strip="time"
        title={tooltip}
        style={{
          display: 'inline-flex',
          alignItems: 'center',
          gap: 4,
          fontFamily: 'var(--mono)',
          color: 'var(--accent)',
          letterSpacing: '.04em',
        }}
      >
        {stopped ? <PauseMark /> : null}
        <span data-strip="shown">{formatDuration(onlyActive ? active : total)}</span>
        {stopped ? <PauseMark /> : null}
      </span>
      <span style={{ color: 'var(--border2)' }}>|</span>
      {listed.length === 0 ? (
        <span data-strip="none" style={{ color: 'var(--text3)' }}>
          žádný aktivní požadavek
        </span>
      ) : (
        <span style={{ display: 'inline-flex', alignItems: 'center', gap: 10 }}>
          {listed.map(({ row, index }) => {
            const texts = shownFieldTexts(row, stripFields);
            return (
              <span key={row.id} data-strip-row={row.id} style={{ display: 'inline-flex', alignItems: 'center', gap: 4 }}>
                <span
                  data-dot
                  style={{ width: 5, height: 5, borderRadius: '50%', background: rowColor(index), flex: 'none' }}
                />
                {texts.length ? <span style={{ color: 'var(--text2)' }}>{texts.join(' | ')}</span> : null}
              </span>
            );
          })}
        </span>
      )}
    </div>
  );
}
