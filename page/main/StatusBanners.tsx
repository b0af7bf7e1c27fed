// The main window's banners: signed out (with the browser sign-in), brix
// unreachable, and the error text of a failed action.
import type { ComponentChildren, JSX } from 'preact';
import { clearError } from '../core/actions';
import { requestReconnect } from '../core/session';
import type { ViewState } from '../core/view_state';
import { secondaryButtonStyle } from '../kit/dialog_styles';

export interface StatusBannersProps {
  s: ViewState;
  onSignIn: () => void;
  onCancelSignIn: () => void;
  signingIn: boolean;
  signInError: string | null;
}

const amber = '255,157,60';
const red = '255,93,93';

function Banner({ rgb, kind, children }: { rgb: string; kind: string; children: ComponentChildren }) {
  return (
    <div
      data-banner={kind}
      style={{
        display: 'flex',
        flexWrap: 'wrap',
        alignItems: 'center',
        gap: 10,
        fontSize: 12,
        marginBottom: 14,
        padding: '9px 12px',
        borderRadius: 'var(--radiusSm)',
        background: `rgba(${rgb},.1)`,
        border: `1px solid rgba(${rgb},.32)`,
      }}
    >
      {children}
    </div>
  );
}

const accentButton: JSX.CSSProperties = {
  marginLeft: 'auto',
  fontSize: 11.5,
  fontWeight: 700,
  padding: '6px 12px',
  borderRadius: 'var(--radiusSm)',
  border: 'none',
  background: 'var(--accent)',
  color: 'var(--accentFg)',
  cursor: 'pointer',
};

/** Outlined and transparent. */
export const outlinedButton: JSX.CSSProperties = { ...secondaryButtonStyle, fontSize: 11.5, padding: '6px 12px' };

const explanationStyle: JSX.CSSProperties = { fontSize: 11, color: 'var(--text3)', marginTop: 2 };

export function StatusBanners({ s, onSignIn, onCancelSignIn, signingIn, signInError }: StatusBannersProps) {
  return (
    <>
      {s.connection === 'signedOut' && (
        <Banner rgb={amber} kind="signed-out">
          <div style={{ flex: 1, minWidth: 200 }}>
            <div style={{ fontWeight: 600 }}>Nejsi přihlášený do brixu</div>
            <div style={explanationStyle}>
              Stopky jsou v brixu – Chronodeck je ukazuje a ovládá. Přihlášení otevře prohlížeč.
            </div>
            {signInError && (
              <div data-sign-in-error style={{ fontSize: 11, color: 'var(--danger)', marginTop: 3 }}>
                {signInError}
              </div>
            )}
          </div>
          <button
            type="button"
            data-sign-in
            disabled={signingIn}
            style={{ ...accentButton, opacity: signingIn ? 0.6 : 1, cursor: signingIn ? 'default' : 'pointer' }}
            onClick={onSignIn}
          >
            {signingIn ? 'Čekám na prohlížeč…' : 'Přihlásit se'}
          </button>
          {signingIn && (
            <button type="button" data-cancel-sign-in style={outlinedButton} onClick={onCancelSignIn}>
              Zrušit
            </button>
          )}
        </Banner>
      )}
      {s.connection === 'offline' && (
        <Banner rgb={red} kind="offline">
          <div style={{ flex: 1, minWidth: 200 }}>
            <div style={{ fontWeight: 600 }}>brix je nedostupný</div>
            <div style={explanationStyle}>
              Stopky běží v brixu dál; zobrazený čas se srovná po připojení. Zkouším to znovu.
            </div>
          </div>
          <button type="button" data-retry style={accentButton} onClick={requestReconnect}>
            Zkusit hned
          </button>
        </Banner>
      )}
      {s.error && (
        <Banner rgb={red} kind="error">
          <div data-error-text style={{ flex: 1, minWidth: 200, color: 'var(--danger)' }}>
            {s.error}
          </div>
          <button type="button" data-close-error style={{ ...outlinedButton, marginLeft: 'auto' }} onClick={clearError}>
            Zavřít
          </button>
        </Banner>
      )}
    </>
  );
}
