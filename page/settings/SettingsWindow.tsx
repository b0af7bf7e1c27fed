// The settings window: every change is written at once through
// `updateSettings`; the start with the session goes to the autostart facility.
import type { ComponentChildren, JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import {
  displayAnchor,
  overlayReapplyEvent,
  requestOverlayReapply,
  updateSettings,
  useSettings,
  type Anchor,
  type Settings,
  type StripTimeScope,
  type Theme,
} from '../core/settings';
import { dialogCloseStyle } from '../kit/dialog_styles';
import { useCenteredOnResize } from '../kit/use_centered';
import {
  availableMonitors,
  currentWindow,
  displaysChangedEvent,
  dragRegionMouseDown,
  insideFramework,
  invoke,
  listen,
  primaryMonitor,
  type Monitor,
} from '../platform';
import { readAutostart, switchAutostart } from './autostart';
import { displayLabel, numberFields, numberFieldValue, type NumberSetting } from './settings_model';
import { FieldPrefsEditor, RadioMark, SegmentedControl, ToggleSwitch } from './widgets';

type Style = JSX.CSSProperties;

const layerStyle: Style = { position: 'fixed', inset: 0, display: 'flex', justifyContent: 'center', alignItems: 'flex-start' };
const cardStyle: Style = {
  width: 460,
  background: 'var(--surface-solid)',
  border: 'var(--bw) solid var(--border2)',
  borderRadius: 'var(--radius)',
  overflow: 'hidden',
  color: 'var(--text)',
  boxShadow: 'var(--shadow)',
};
const headerStyle: Style = {
  display: 'flex',
  alignItems: 'center',
  gap: 9,
  height: 'var(--headH)',
  padding: '0 8px 0 14px',
  background: 'var(--surface2)',
  borderBottom: '1px solid var(--border)',
};
const closeStyle: Style = { ...dialogCloseStyle, height: 22 };
const bodyStyle: Style = {
  padding: 16,
  display: 'flex',
  flexDirection: 'column',
  gap: 20,
  maxHeight: 600,
  overflowY: 'auto',
};
const sectionLabel: Style = {
  fontSize: 10,
  fontWeight: 600,
  letterSpacing: '.08em',
  textTransform: 'uppercase',
  color: 'var(--text3)',
  marginBottom: 9,
};
const rowStyle: Style = { display: 'flex', alignItems: 'center', gap: 10 };
const rowTitle: Style = { fontSize: 12.5, fontWeight: 600 };
const rowDescription: Style = { fontSize: 10.5, color: 'var(--text3)' };
const inputStyle: Style = {
  width: 64,
  boxSizing: 'border-box',
  fontSize: 13,
  fontFamily: 'var(--mono)',
  textAlign: 'right',
  padding: '5px 8px',
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--border2)',
  background: 'var(--surface2)',
  color: 'var(--text)',
};
const unitStyle: Style = { fontSize: 11.5, color: 'var(--text2)', width: 28 };
const repairStyle: Style = {
  marginTop: 8,
  fontSize: 11,
  fontWeight: 600,
  padding: '5px 11px',
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--border2)',
  background: 'var(--surface2)',
  color: 'var(--text2)',
  cursor: 'pointer',
};

function displayRowStyle(chosen: boolean): Style {
  return {
    display: 'flex',
    alignItems: 'center',
    gap: 10,
    padding: '8px 11px',
    borderRadius: 'var(--radiusSm)',
    background: chosen ? 'var(--surface2)' : 'transparent',
    border: `1px solid ${chosen ? 'var(--accent)' : 'var(--border)'}`,
  };
}

function Section({ label, children }: { label: string; children: ComponentChildren }) {
  return (
    <section>
      <div style={sectionLabel}>{label}</div>
      {children}
    </section>
  );
}

function ControlRow({ title, description, children }: { title: string; description?: string; children: ComponentChildren }) {
  return (
    <div style={rowStyle}>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={rowTitle}>{title}</div>
        {description && <div style={rowDescription}>{description}</div>}
      </div>
      {children}
    </div>
  );
}

function NumberInput({ setting, settings }: { setting: NumberSetting; settings: Settings }) {
  const field = numberFields[setting];
  // While the user types, the field keeps the typed text (a lone "-" on the way
  // to "-5", say); every change is written at once, clamped, and the field
  // shows the written value again when it loses the focus.
  const [typing, setTyping] = useState(false);
  return (
    <>
      <input
        type="number"
        data-setting={setting}
        min={field.min}
        max={field.max}
        step={field.step}
        value={typing ? undefined : String(settings[setting])}
        onFocus={() => setTyping(true)}
        onBlur={() => setTyping(false)}
        onInput={(event) => {
          updateSettings({ [setting]: numberFieldValue(event.currentTarget.value, field) } as Partial<Settings>);
        }}
        style={inputStyle}
      />
      <span style={unitStyle}>{field.unit}</span>
    </>
  );
}

const edgeOptions = [
  { value: 'top' as Anchor, label: 'Nahoře' },
  { value: 'bottom' as Anchor, label: 'Dole' },
];

function DisplaySection({ settings, monitors, primaryName, reread }: {
  settings: Settings;
  monitors: Monitor[];
  primaryName: string | null;
  reread: () => Promise<void>;
}) {
  const automatic = settings.preferredDisplay === null;
  return (
    <Section label="Displej překryvu (strip / panel)">
      <div style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
        <div
          data-display-row="auto"
          style={{ ...displayRowStyle(automatic), cursor: 'pointer' }}
          onClick={() => updateSettings({ preferredDisplay: null })}
        >
          <RadioMark on={automatic} />
          <div style={{ minWidth: 0 }}>
            <div style={rowTitle}>Hlavní displej (automaticky)</div>
            <div style={{ fontSize: 10.5, color: 'var(--text3)' }}>
              Vždy na primárním — bezpečné při připojení z notebooku či přes RDP.
            </div>
          </div>
        </div>
        {monitors.map((monitor, i) => {
          const name = monitor.name;
          const chosen = name !== null && name === settings.preferredDisplay;
          return (
            <div key={name ?? `#${i}`} data-display-row={name ?? ''} style={displayRowStyle(chosen)}>
              <div
                style={{
                  flex: 1,
                  minWidth: 0,
                  display: 'flex',
                  alignItems: 'center',
                  gap: 10,
                  cursor: name ? 'pointer' : 'not-allowed',
                  opacity: name ? 1 : 0.5,
                }}
                onClick={() => name && updateSettings({ preferredDisplay: name })}
              >
                <RadioMark on={chosen} />
                <div style={{ minWidth: 0 }}>
                  <div style={rowTitle}>{displayLabel(monitor, i, primaryName)}</div>
                  <div
                    style={{
                      fontSize: 10,
                      color: 'var(--text3)',
                      whiteSpace: 'nowrap',
                      overflow: 'hidden',
                      textOverflow: 'ellipsis',
                    }}
                  >
                    {name || 'neznámý název'}
                  </div>
                </div>
              </div>
              {name && (
                <SegmentedControl
                  value={displayAnchor(name)}
                  options={edgeOptions}
                  onChange={(edge) => updateSettings({ anchorByDisplay: { [name]: edge } })}
                />
              )}
            </div>
          );
        })}
      </div>
      <button
        type="button"
        data-repair-displays
        style={repairStyle}
        onClick={() => void reread().then(() => requestOverlayReapply())}
      >
        Obnovit seznam displejů a opravit pozici
      </button>
    </Section>
  );
}

export function SettingsWindow() {
  const settings = useSettings();
  const [monitors, setMonitors] = useState<Monitor[]>([]);
  const [primaryName, setPrimaryName] = useState<string | null>(null);
  const [autostart, setAutostart] = useState(false);
  const [autostartError, setAutostartError] = useState<string | null>(null);
  const card = useRef<HTMLDivElement>(null);
  const mounted = useRef(true);
  useEffect(() => () => void (mounted.current = false), []);
  // Each opening shows the displays and the autostart entry as they are now,
  // centred on the card they give, in its first frame.
  useCenteredOnResize(card, async () => {
    if (!insideFramework) return;
    const on = readAutostart({ insideFramework, invoke });
    await rereadRef.current();
    const autostartOn = await on;
    if (mounted.current) setAutostart(autostartOn);
  });

  const reread = async (): Promise<void> => {
    if (!insideFramework) return;
    try {
      const list: unknown = await availableMonitors();
      const primary = await primaryMonitor();
      if (!Array.isArray(list)) return; // an answer that is no list counts as a failed read
      setMonitors(list as Monitor[]);
      setPrimaryName(primary?.name ?? null);
    } catch {
      // The list stays as it was.
    }
  };
  const rereadRef = useRef(reread);
  rereadRef.current = reread;

  const close = () => void invoke('hide_settings').catch(() => undefined);


  useEffect(() => {
    let unmounted = false;
    const offs: Array<() => void> = [];
    const keep = (off: () => void) => (unmounted ? off() : offs.push(off));
    if (insideFramework) {
      for (const event of [overlayReapplyEvent, displaysChangedEvent]) {
        listen(event, () => void rereadRef.current()).then(keep, () => undefined);
      }
      currentWindow()
        .onCloseRequested((request) => {
          request.preventDefault();
          close();
        })
        .then(keep, () => undefined);
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      unmounted = true;
      window.removeEventListener('keydown', onKey);
      for (const off of offs.splice(0)) off();
    };
  }, []);

  const onAutostart = (on: boolean) => {
    setAutostartError(null);
    void switchAutostart(on, autostart, { insideFramework, invoke }).then((result) => {
      setAutostart(result.on);
      setAutostartError(result.error);
    });
  };

  return (
    <div data-view="SettingsWindow" style={layerStyle}>
      <div ref={card} data-settings-card style={cardStyle}>
        <div style={headerStyle} onMouseDown={(event) => dragRegionMouseDown(event as unknown as MouseEvent)}>
          <span style={{ fontSize: 12.5, fontWeight: 700, pointerEvents: 'none' }}>Nastavení</span>
          <button type="button" title="Zavřít" data-settings-close style={closeStyle} onClick={close}>
            ✕
          </button>
        </div>
        <div style={bodyStyle}>
          <DisplaySection settings={settings} monitors={monitors} primaryName={primaryName} reread={reread} />

          <Section label="Chování">
            <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
              <ControlRow
                title="Práh nečinnosti"
                description="Po jaké době bez myši a klávesnice nabídnout odečtení času."
              >
                <NumberInput setting="idleThresholdMin" settings={settings} />
              </ControlRow>
              <div>
                <ControlRow
                  title="Spouštět po startu Windows"
                  description="Chronodeck se přihlásí do lišty automaticky po přihlášení."
                >
                  <ToggleSwitch on={autostart} title="Spouštět po startu Windows" onChange={onAutostart} />
                </ControlRow>
                {autostartError !== null && (
                  <div data-autostart-error style={{ fontSize: 10.5, color: 'var(--danger)', marginTop: 6 }}>
                    {autostartError}
                  </div>
                )}
              </div>
              <ControlRow
                title="Panel otevřít i najetím na celý strip"
                description="Zapnuto: panel se otevře najetím kamkoli na horní hranu stripu. Vypnuto: jen nad časem."
              >
                <ToggleSwitch
                  on={settings.hotspotFullWidth}
                  title="Panel otevřít i najetím na celý strip"
                  onChange={(on) => updateSettings({ hotspotFullWidth: on })}
                />
              </ControlRow>
              <ControlRow
                title="Zpoždění zobrazení panelu"
                description="Jak dlouho podržet myš na horní hraně, než se panel otevře. Brání otevření při náhodném přejetí. 0 = ihned."
              >
                <NumberInput setting="hotspotShowDelayMs" settings={settings} />
              </ControlRow>
              <ControlRow
                title="Zpoždění skrytí panelu"
                description="Jak dlouho zůstane panel otevřený po sjetí myší. Návrat na panel skrytí zruší."
              >
                <NumberInput setting="panelHideDelayMs" settings={settings} />
              </ControlRow>
            </div>
          </Section>

          <Section label="Vzhled">
            <ControlRow title="Motiv">
              <SegmentedControl<Theme>
                value={settings.theme}
                options={[
                  { value: 'dark', label: 'Tmavý' },
                  { value: 'light', label: 'Světlý' },
                ]}
                onChange={(theme) => updateSettings({ theme })}
              />
            </ControlRow>
          </Section>

          <Section label="Co zobrazit ve stripu (miniaturní okno)">
            <div style={{ marginBottom: 12 }}>
              <ControlRow
                title="Čas ve stripu"
                description="Celkem = i pozastavené. Jen aktivní = právě běžící. V panelu a hlavním okně jsou vidět oba."
              >
                <SegmentedControl<StripTimeScope>
                  value={settings.stripTimeScope}
                  options={[
                    { value: 'total', label: 'Celkem' },
                    { value: 'active', label: 'Jen aktivní' },
                  ]}
                  onChange={(stripTimeScope) => updateSettings({ stripTimeScope })}
                />
              </ControlRow>
            </div>
            <FieldPrefsEditor prefs={settings.stripFields} onChange={(stripFields) => updateSettings({ stripFields })} />
          </Section>

          <Section label="Co zobrazit v aplikaci (panel, hlavní okno, přidávání)">
            <FieldPrefsEditor
              prefs={settings.appFields}
              highlightFirst
              onChange={(appFields) => updateSettings({ appFields })}
            />
            <div style={{ fontSize: 10.5, color: 'var(--text3)', marginTop: 8 }}>
              První zapnutá vlastnost je zvýrazněná (tučně, bílá).
            </div>
          </Section>
        </div>
      </div>
    </div>
  );
}
