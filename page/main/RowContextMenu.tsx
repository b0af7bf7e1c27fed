// The row menu of a right click: discards the request, asking first when
// unsent time would be lost.
import { useState } from 'preact/hooks';
import { formatDuration } from '../core/duration';
import { BinIcon } from './icons';
import { rowMenuPosition, rowMenuWidth } from './main_model';

export interface RowMenuTarget {
  tno: string;
  /** The row's held seconds when the menu opened. */
  held: number;
  x: number;
  y: number;
}

export interface RowContextMenuProps {
  target: RowMenuTarget;
  onRemove: () => void;
  onClose: () => void;
}

const buttonBase = {
  flex: 1,
  fontSize: 12,
  padding: '7px 10px',
  borderRadius: 'var(--radiusSm)',
  cursor: 'pointer',
} as const;

export function RowContextMenu({ target, onRemove, onClose }: RowContextMenuProps) {
  const [confirming, setConfirming] = useState(false);
  const [hover, setHover] = useState(false);
  const { left, top } = rowMenuPosition(target.x, target.y, window.innerWidth, window.innerHeight);

  return (
    <>
      <div
        data-menu-layer
        style={{ position: 'fixed', inset: 0, zIndex: 200 }}
        onClick={onClose}
        onContextMenu={(event) => {
          event.preventDefault();
          onClose();
        }}
      />
      <div
        data-row-menu
        style={{
          position: 'fixed',
          left,
          top,
          minWidth: rowMenuWidth,
          zIndex: 201,
          background: 'var(--surface-solid)',
          border: '1px solid var(--border2)',
          borderRadius: 'var(--radiusSm)',
          boxShadow: 'var(--shadow)',
          padding: 5,
        }}
      >
        {confirming ? (
          <div data-confirming style={{ padding: 6 }}>
            <div style={{ fontSize: 11, color: 'var(--text2)', lineHeight: 1.45, marginBottom: 8 }}>
              {'Neodeslaný čas '}
              <b style={{ color: 'var(--danger)', fontFamily: 'var(--mono)' }}>{formatDuration(target.held)}</b>
              {' se ztratí. Opravdu zahodit?'}
            </div>
            <div style={{ display: 'flex', gap: 6 }}>
              <button
                type="button"
                data-cancel
                style={{ ...buttonBase, border: '1px solid var(--border2)', background: 'transparent', color: 'var(--text2)' }}
                onClick={onClose}
              >
                Zrušit
              </button>
              <button
                type="button"
                data-discard-confirm
                style={{ ...buttonBase, border: 'none', background: 'var(--danger)', color: '#fff', fontWeight: 700 }}
                onClick={onRemove}
              >
                Zahodit
              </button>
            </div>
          </div>
        ) : (
          <button
            type="button"
            data-discard
            style={{
              display: 'flex',
              alignItems: 'center',
              gap: 8,
              width: '100%',
              padding: '7px 9px',
              border: 'none',
              borderRadius: 'var(--radiusSm)',
              background: hover ? 'rgba(255,93,93,.14)' : 'transparent',
              color: 'var(--danger)',
              fontSize: 12,
              fontWeight: 600,
              cursor: 'pointer',
              textAlign: 'left',
            }}
            onMouseEnter={() => setHover(true)}
            onMouseLeave={() => setHover(false)}
            onClick={() => (target.held <= 0 ? onRemove() : setConfirming(true))}
          >
            <BinIcon />
            Zahodit
          </button>
        )}
      </div>
    </>
  );
}
