// A warning with an optional action, such as the sign-in notice of the panel and the add dialog.
import type { JSX } from 'preact';

export interface WarningCardProps {
  title: string;
  desc: string;
  error?: string | null;
  actionLabel?: string;
  actionTitle?: string;
  onAction?: () => void;
  busy?: boolean;
  style?: JSX.CSSProperties;
}

function WarningTriangle() {
  return (
    <svg width="20" height="20" viewBox="0 0 20 20" fill="none" stroke="var(--accent)" stroke-width="1.6"
      stroke-linejoin="round" stroke-linecap="round" aria-hidden="true" style={{ flex: 'none' }}>
      <path d="M10 2.5 18.5 17h-17z" />
      <path d="M10 8v4.2" />
      <circle cx="10" cy="14.6" r=".6" fill="var(--accent)" />
    </svg>
  );
}

export function WarningCard({ title, desc, error, actionLabel, actionTitle, onAction, busy, style }: WarningCardProps) {
  return (
    <div
      data-kit="warning-card"
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '10px 12px',
        borderRadius: 'var(--radiusSm)',
        background: 'rgba(255,176,32,.12)',
        border: '1px solid rgba(255,176,32,.5)',
        ...style,
      }}
    >
      <WarningTriangle />
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 11.5, fontWeight: 700, color: 'var(--text)' }}>{title}</div>
        <div style={{ fontSize: 10, color: 'var(--text2)', lineHeight: 1.35 }}>{desc}</div>
        {error ? <div data-kit="warning-error" style={{ fontSize: 10, color: 'var(--danger)', marginTop: 3 }}>{error}</div> : null}
      </div>
      {actionLabel && onAction ? (
        <button
          type="button"
          title={actionTitle}
          disabled={busy}
          onClick={onAction}
          style={{
            fontSize: 11,
            fontWeight: 700,
            padding: '8px 13px',
            borderRadius: 'var(--radiusSm)',
            border: 'none',
            background: 'var(--accent)',
            color: 'var(--accentFg)',
            opacity: busy ? 0.6 : 1,
            cursor: busy ? 'default' : 'pointer',
            flex: 'none',
          }}
        >
          {actionLabel}
        </button>
      ) : null}
    </div>
  );
}
