// The offer of a new version above the content of the panel and the main window.
import type { JSX } from 'preact';
import { noticeCardStyle } from '../kit/notice_card_style';
import type { UpdateCheck } from './useUpdateCheck';

type Style = JSX.CSSProperties;

export interface UpdateBannerProps {
  version: string;
  busy: boolean;
  error: string | null;
  onApply: () => void;
  onDismiss: () => void;
}

const bannerStyle: Style = noticeCardStyle('var(--accentDim)', 'var(--accent)', 12);

const textStyle: Style = { fontSize: 12, fontWeight: 600, color: 'var(--text)' };
const versionStyle: Style = { fontFamily: 'var(--mono)', color: 'var(--accent)' };
const buttonsStyle: Style = { marginLeft: 'auto', display: 'flex', gap: 6 };

const buttonBase: Style = { fontSize: 11, fontWeight: 600, padding: '6px 12px', borderRadius: 'var(--radiusSm)' };

/** The apply button of the update offer: disabled-looking while an install runs (dismissing stays possible). */
export function whileBusy(style: Style, busy: boolean, fadedOpacity: number): Style {
  return { ...style, cursor: busy ? 'default' : 'pointer', opacity: busy ? fadedOpacity : 1 };
}

const applyStyle: Style = { ...buttonBase, border: 'none', background: 'var(--accent)', color: 'var(--accentFg)' };
const dismissStyle: Style = {
  ...buttonBase,
  border: '1px solid var(--border2)',
  background: 'transparent',
  color: 'var(--text2)',
};

export const updateErrorStyle: Style = {
  fontSize: 11,
  lineHeight: 1.45,
  fontFamily: 'var(--mono)',
  color: 'var(--danger)',
  overflowWrap: 'anywhere',
  wordBreak: 'break-word',
};

export function UpdateBanner({ version, busy, error, onApply, onDismiss }: UpdateBannerProps) {
  return (
    <div data-update-banner style={bannerStyle}>
      <span style={textStyle}>
        Nová verze <span style={versionStyle}>v{version}</span> je k dispozici
      </span>
      <span style={buttonsStyle}>
        <button type="button" data-update-apply disabled={busy} style={whileBusy(applyStyle, busy, 0.6)} onClick={onApply}>
          {busy ? 'Aktualizuji…' : 'Aktualizovat a restartovat'}
        </button>
        <button type="button" data-update-dismiss style={{ ...dismissStyle, cursor: 'pointer' }} onClick={onDismiss}>
          Později
        </button>
      </span>
      {error !== null && (
        <div data-update-error style={{ ...updateErrorStyle, width: '100%' }}>
          Aktualizace selhala: {error}
        </div>
      )}
    </div>
  );
}

/** The banner as a host view draws it: only while an update is known. */
export function HostedUpdateBanner({ check }: { check: UpdateCheck }) {
  if (!check.update) return null;
  return (
    <UpdateBanner
      version={check.update.version}
      busy={check.busy}
      error={check.error}
      onApply={check.apply}
      onDismiss={check.dismiss}
    />
  );
}
