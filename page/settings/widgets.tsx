// The small controls of the settings window.
import type { JSX } from 'preact';
import type { FieldPref } from '../core/settings';
import { fieldLabels, firstShownIndex, moveEntry, toggleEntry } from './settings_model';

type Style = JSX.CSSProperties;

export interface SegmentOption<T extends string> {
  value: T;
  label: string;
}

export function SegmentedControl<T extends string>({
  value,
  options,
  onChange,
}: {
  value: T;
  options: ReadonlyArray<SegmentOption<T>>;
  onChange: (value: T) => void;
}) {
  return (
    <div
      data-segmented
      style={{
        display: 'flex',
        borderRadius: 'var(--radiusSm)',
        border: '1px solid var(--border2)',
        overflow: 'hidden',
        flex: 'none',
      }}
    >
      {options.map((option, i) => {
        const selected = option.value === value;
        return (
          <button
            type="button"
            key={option.value}
            data-value={option.value}
            aria-pressed={selected}
            onClick={() => onChange(option.value)}
            style={{
              fontSize: 11.5,
              fontWeight: 600,
              cursor: 'pointer',
              padding: '5px 12px',
              border: 'none',
              borderLeft: i > 0 ? '1px solid var(--border2)' : 'none',
              background: selected ? 'var(--accent)' : 'transparent',
              color: selected ? 'var(--accentFg)' : 'var(--text2)',
            }}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}

const switchSizes = {
  md: { width: 42, height: 23, knob: 18 },
  sm: { width: 28, height: 15, knob: 11 },
};

export function ToggleSwitch({
  on,
  onChange,
  title,
  size = 'md',
}: {
  on: boolean;
  onChange: (on: boolean) => void;
  title: string;
  size?: 'md' | 'sm';
}) {
  const s = switchSizes[size];
  const inset = (s.height - s.knob) / 2;
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      title={title}
      onClick={() => onChange(!on)}
      style={{
        position: 'relative',
        flex: 'none',
        width: s.width,
        height: s.height,
        borderRadius: 999,
        border: 'none',
        padding: 0,
        cursor: 'pointer',
        background: on ? 'var(--accent)' : 'var(--border2)',
        transition: 'background .18s ease',
      }}
    >
      <span
        style={{
          position: 'absolute',
          top: inset,
          left: on ? s.width - s.knob - inset : inset,
          width: s.knob,
          height: s.knob,
          borderRadius: '50%',
          background: '#fff',
          boxShadow: '0 1px 2px rgba(0,0,0,.35)',
          transition: 'left .18s ease',
        }}
      />
    </button>
  );
}

export function RadioMark({ on }: { on: boolean }) {
  return (
    <span
      data-radio={on ? 'on' : 'off'}
      style={{
        flex: 'none',
        boxSizing: 'border-box',
        width: 16,
        height: 16,
        borderRadius: '50%',
        border: `2px solid ${on ? 'var(--accent)' : 'var(--border2)'}`,
        transition: 'border-color .15s ease',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      {on && <span style={{ width: 8, height: 8, borderRadius: '50%', background: 'var(--accent)' }} />}
    </span>
  );
}

export function MoveButton({ dir, disabled, onClick }: { dir: 'up' | 'down'; disabled: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      data-move={dir}
      disabled={disabled}
      title={dir === 'up' ? 'Posunout nahoru' : 'Posunout dolů'}
      onClick={onClick}
      style={{
        width: 22,
        height: 17,
        padding: 0,
        borderRadius: 5,
        border: '1px solid var(--border2)',
        background: 'transparent',
        color: 'var(--text2)',
        cursor: disabled ? 'default' : 'pointer',
        opacity: disabled ? 0.3 : 1,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      <svg
        width={9}
        height={9}
        viewBox="0 0 12 12"
        fill="none"
        stroke="currentColor"
        stroke-width={1.8}
        stroke-linecap="round"
        stroke-linejoin="round"
        style={{ transform: dir === 'down' ? 'rotate(180deg)' : undefined }}
      >
        <path d="M6 9V3M3 6l3-3 3 3" />
      </svg>
    </button>
  );
}

const firstTagStyle: Style = {
  fontSize: 8.5,
  fontWeight: 700,
  letterSpacing: '.04em',
  textTransform: 'uppercase',
  color: 'var(--accent)',
  border: '1px solid var(--accent)',
  borderRadius: 4,
  padding: '0 4px',
};

export function FieldPrefsEditor({
  prefs,
  onChange,
  highlightFirst = false,
}: {
  prefs: readonly FieldPref[];
  onChange: (prefs: FieldPref[]) => void;
  highlightFirst?: boolean;
}) {
  const first = highlightFirst ? firstShownIndex(prefs) : -1;
  return (
    <div data-field-prefs style={{ display: 'flex', flexDirection: 'column', gap: 5 }}>
      {prefs.map((pref, i) => (
        <div
          key={pref.field}
          data-field={pref.field}
          style={{
            display: 'flex',
            alignItems: 'center',
            gap: 8,
            padding: '4px 8px',
            borderRadius: 'var(--radiusSm)',
            background: 'var(--surface2)',
            border: '1px solid var(--border)',
          }}
        >
          <span style={{ fontSize: 12, fontWeight: 600, color: pref.show ? 'var(--text)' : 'var(--text3)' }}>
            {fieldLabels[pref.field]}
          </span>
          {i === first && (
            <span data-first-tag style={firstTagStyle}>
              hlavní
            </span>
          )}
          <span style={{ marginLeft: 'auto', display: 'flex', alignItems: 'center', gap: 5 }}>
            <MoveButton dir="up" disabled={i === 0} onClick={() => onChange(moveEntry(prefs, i, 'up'))} />
            <MoveButton
              dir="down"
              disabled={i === prefs.length - 1}
              onClick={() => onChange(moveEntry(prefs, i, 'down'))}
            />
            <ToggleSwitch
              size="sm"
              on={pref.show}
              title={pref.show ? 'Skrýt' : 'Zobrazit'}
              onChange={() => onChange(toggleEntry(prefs, i))}
            />
          </span>
        </div>
      ))}
    </div>
  );
}
