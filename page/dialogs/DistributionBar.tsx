// The stacked bar of how the unlogged time is split among the requests; its
// dividers move collected time between neighbouring requests.
import { useEffect, useRef } from 'preact/hooks';
import { redistributePair } from '../core/actions';
import type { ViewState } from '../core/view_state';
import { sectionLabelStyle, sectionRuleStyle } from '../kit/section_styles';
import { barSegments, dragShares, type DividerDrag } from './send_logic';

export interface DistributionBarProps {
  s: Pick<ViewState, 'requests'>;
  total: number;
}

/** Bar width assumed when the bar element cannot be measured. */
const fallbackBarWidth = 500;

const dividerBackground =
  'linear-gradient(to right, transparent 42%, rgba(0,0,0,.5) 42%, rgba(0,0,0,.5) 58%, transparent 58%)';

export function DistributionBar({ s, total }: DistributionBarProps) {
  const bar = useRef<HTMLDivElement>(null);
  const stopDrag = useRef<(() => void) | null>(null);
  useEffect(() => () => stopDrag.current?.(), []);

  const segments = barSegments(s, total);
  if (segments.length === 0) return null;

  const startDrag = (index: number, event: MouseEvent): void => {
    event.preventDefault();
    stopDrag.current?.();
    const left = segments[index];
    const right = segments[index + 1];
    const drag: DividerDrag = {
      barWidth: bar.current?.getBoundingClientRect().width || fallbackBarWidth,
      leftShare: left.width,
      pairShare: left.width + right.width,
      startX: event.clientX,
    };
    const idA = left.row.id;
    const idB = right.row.id;
    const onMove = (move: MouseEvent): void => {
      const shares = dragShares(drag, move.clientX);
      if (shares) redistributePair(idA, idB, (total * shares.left) / 100, (total * shares.right) / 100);
    };
    const stop = (): void => {
      document.removeEventListener('mousemove', onMove);
      document.removeEventListener('mouseup', stop);
      stopDrag.current = null;
    };
    document.addEventListener('mousemove', onMove);
    document.addEventListener('mouseup', stop);
    stopDrag.current = stop;
  };

  return (
    <div data-part="distribution-bar" style={{ marginBottom: 12 }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 8, marginBottom: 7 }}>
        <span style={sectionLabelStyle}>Rozdělení nezalogovaného času</span>
        <span style={sectionRuleStyle} />
      </div>
      <div
        ref={bar}
        style={{
          position: 'relative',
          height: 26,
          borderRadius: 'var(--radiusSm)',
          background: 'var(--surface3)',
          userSelect: 'none',
        }}
      >
        <div style={{ position: 'absolute', inset: 0, overflow: 'hidden', borderRadius: 'var(--radiusSm)' }}>
          {segments.map((segment) => (
            <div
              key={segment.row.id}
              data-segment={segment.row.id}
              title={segment.title}
              style={{
                position: 'absolute',
                top: 0,
                bottom: 0,
                left: `${segment.left}%`,
                width: `${segment.width}%`,
                background: segment.color,
                opacity: segment.opacity,
                display: 'flex',
                alignItems: 'center',
                justifyContent: 'center',
                fontFamily: 'var(--mono)',
                fontSize: 10,
                fontWeight: 700,
                color: 'rgba(0,0,0,.6)',
                overflow: 'hidden',
                whiteSpace: 'nowrap',
              }}
            >
              {segment.label}
            </div>
          ))}
        </div>
        {segments.slice(0, -1).map((segment, index) => (
          <div
            key={`divider-${segment.row.id}`}
            data-divider={index}
            title="Táhni pro ruční přesun nasbíraného času mezi sousedními požadavky"
            onMouseDown={(event) => startDrag(index, event)}
            style={{
              position: 'absolute',
              top: -3,
              bottom: -3,
              left: `calc(${segment.left + segment.width}% - 6px)`,
              width: 12,
              cursor: 'ew-resize',
              zIndex: 1,
              background: dividerBackground,
            }}
          />
        ))}
      </div>
      <div style={{ fontSize: 10, color: 'var(--text3)', marginTop: 6 }}>
        Aktivním požadavkům přibývá čas rovnoměrně · táhni dělítka pro ruční přesun nasbíraného času mezi sousedy.
      </div>
    </div>
  );
}
