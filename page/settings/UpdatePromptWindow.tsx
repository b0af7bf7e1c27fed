// The `update` window: one check when the page starts; when a new version is
// offered, the window centres itself, comes up above the others and asks.
import type { JSX } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { ModalShell } from '../kit/ModalShell';
import { useCenteredOnResize } from '../kit/use_centered';
import { centerOnDisplay } from '../kit/window_geometry';
import { dragRegionMouseDown, invoke } from '../platform';
import { updateErrorStyle, whileBusy } from './UpdateBanner';
import { useUpdateCheck } from './useUpdateCheck';

type Style = JSX.CSSProperties;

const headerStyle: Style = {
  display: 'flex',
  alignItems: 'center',
  gap: 10,
  padding: '14px 16px',
  borderBottom: '1px solid var(--border)',
};
const markStyle: Style = { width: 11, height: 11, background: 'var(--accent)', borderRadius: 3 };
const titleStyle: Style = { fontSize: 14, fontWeight: 700, color: 'var(--text)' };
const bodyStyle: Style = { padding: 16, fontSize: 12.5, lineHeight: 1.55 };
const versionStyle: Style = { fontFamily: 'var(--mono)', fontWeight: 700, color: 'var(--accent)' };
const buttonsStyle: Style = { display: 'flex', justifyContent: 'flex-end', gap: 8, padding: '0 16px 16px' };

const promptButton: Style = { fontSize: 12, fontWeight: 600, borderRadius: 'var(--radiusSm)' };
const laterStyle: Style = {
  ...promptButton,
  padding: '8px 14px',
  border: '1px solid var(--border2)',
  background: 'var(--surface2)',
  color: 'var(--text2)',
};
const applyStyle: Style = {
  ...promptButton,
  padding: '8px 16px',
  border: 'none',
  background: 'var(--accent)',
  color: 'var(--accentFg)',
};

export function UpdatePromptWindow() {
  const { update, busy, error, apply, dismiss } = useUpdateCheck();
  const root = useRef<HTMLDivElement>(null);
  useCenteredOnResize(root);

  useEffect(() => {
    const el = root.current;
    if (!update || !el) return;
    void centerOnDisplay(el)
      .catch(() => undefined)
      .then(() => invoke('show_update'))
      .catch(() => undefined);
  }, [update]);

  // The prompt does not come back before the page starts again: this view checks only once.
  // Closing while the update runs stops it.
  const close = () => {
    void invoke('hide_update').catch(() => undefined);
    dismiss();
  };
  const closeRef = useRef(close);
  closeRef.current = close;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return (
    <div data-view="UpdatePromptWindow" ref={root} style={{ width: update ? 'max-content' : 1 }}>
      {update && (
        <ModalShell bare width={440} onClose={close}>
          <div style={headerStyle} onMouseDown={(event) => dragRegionMouseDown(event as unknown as MouseEvent)}>
            <span style={markStyle} />
            <span style={titleStyle}>Nová verze k dispozici</span>
          </div>
          <div style={bodyStyle}>
            Je dostupná verze <span style={versionStyle}>v{update.version}</span>. Chceš ji nainstalovat a restartovat
            aplikaci?
            {error !== null && (
              <div data-update-error style={{ ...updateErrorStyle, marginTop: 10 }}>
                Aktualizace selhala: {error}
              </div>
            )}
          </div>
          <div style={buttonsStyle}>
            <button type="button" data-update-dismiss style={{ ...laterStyle, cursor: 'pointer' }} onClick={close}>
              Odložit
            </button>
            <button type="button" data-update-apply disabled={busy} style={whileBusy(applyStyle, busy, 0.7)} onClick={apply}>
              {busy ? 'Aktualizuji…' : 'Aktualizovat'}
            </button>
          </div>
        </ModalShell>
      )}
    </div>
  );
}
