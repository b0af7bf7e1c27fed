// The two colour themes of the style sheet, as the engine resolves them.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtPageDir, usePageBrowser, openPlainPage, startPageServer, themeProperty } from './harness';

const dark: Record<string, string> = {
  '--surface': 'rgba(22, 26, 32, .6)',
  '--surface2': 'rgba(32, 37, 45, .55)',
  '--surface3': 'rgba(44, 50, 58, .6)',
  '--surface-solid': '#15181d',
  '--text': '#eef1f4',
  '--text2': '#aab2bd',
  '--text3': '#6b7682',
  '--border': 'rgba(255, 255, 255, .08)',
  '--border2': 'rgba(255, 255, 255, .16)',
  '--accent': '#ffd23c',
  '--accentFg': '#1a1400',
  '--accentDim': 'rgba(255, 210, 60, .18)',
  '--danger': '#ff5d5d',
  '--idle': '#ff9d3c',
  '--shadow': '0 18px 50px rgba(0, 0, 0, .55)',
  '--desk': 'radial-gradient(150% 110% at 50% -20%, #12151b, #090b0e)',
  '--radius': '14px',
  '--radiusSm': '10px',
  '--bw': '1px',
  '--headH': '34px',
  '--font': '"Inter", system-ui, sans-serif',
  '--mono': '"JetBrains Mono", ui-monospace, monospace',
};

const light: Record<string, string> = {
  ...dark,
  '--surface': 'rgba(255, 255, 255, .62)',
  '--surface2': 'rgba(255, 255, 255, .5)',
  '--surface3': 'rgba(15, 23, 42, .06)',
  '--surface-solid': '#ffffff',
  '--text': '#16202b',
  '--text2': '#4a5663',
  '--text3': '#8a96a4',
  '--border': 'rgba(15, 23, 42, .1)',
  '--border2': 'rgba(15, 23, 42, .18)',
  '--accent': '#e6a700',
  '--accentDim': 'rgba(230, 167, 0, .18)',
  '--danger': '#d83b3b',
  '--idle': '#cf7400',
  '--shadow': '0 18px 50px rgba(15, 23, 42, .18)',
  '--desk': 'radial-gradient(150% 110% at 50% -20%, #f6f8fc, #dde3ec)',
};

const shared = usePageBrowser(() => startPageServer(builtPageDir()));


async function resolvedTheme(page: Page): Promise<Record<string, string>> {
  const entries = await Promise.all(Object.keys(dark).map(async (name) => [name, await themeProperty(page, name)]));
  return Object.fromEntries(entries);
}

async function withPage(settings: Record<string, unknown> | undefined, body: (page: Page) => Promise<void>): Promise<void> {
  const { context, page, pageErrors } = await openPlainPage(shared.browser, shared.origin, { query: 'win=strip', settings });
  try {
    await body(page);
    expect(pageErrors).toEqual([]);
  } finally {
    await context.close();
  }
}

describe('themes', () => {
  it('uses the dark values by default', async () => {
    await withPage(undefined, async (page) => {
      expect(await resolvedTheme(page)).toEqual(dark);
    });
  });

  it('applies the light theme chosen in the settings and returns to dark without the attribute', async () => {
    await withPage({ theme: 'light' }, async (page) => {
      await expect(page.evaluate(() => document.documentElement.dataset.theme)).resolves.toBe('light');
      await expect(themeProperty(page, '--accent')).resolves.toBe('#e6a700');
      expect(await resolvedTheme(page)).toEqual(light);

      await page.evaluate(() => document.documentElement.removeAttribute('data-theme'));
      expect(await resolvedTheme(page)).toEqual(dark);
    });
  });

  it('sets the global rules and defines the three animations', async () => {
    await withPage(undefined, async (page) => {
      const facts = await page.evaluate(() => {
        const html = getComputedStyle(document.documentElement);
        const body = getComputedStyle(document.body);
        const frames = [...document.styleSheets].flatMap((sheet) =>
          [...sheet.cssRules].filter((rule) => rule instanceof CSSKeyframesRule).map((rule) => (rule as CSSKeyframesRule).name),
        );
        return {
          htmlOverflow: html.overflow,
          htmlBackground: html.backgroundColor,
          bodyOverflow: body.overflow,
          bodyMargin: body.margin,
          bodyFontSize: body.fontSize,
          bodyColor: body.color,
          rootHeight: document.getElementById('root')?.getBoundingClientRect().height,
          viewportHeight: window.innerHeight,
          frames: frames.sort(),
        };
      });
      expect(facts).toMatchObject({
        htmlOverflow: 'hidden',
        htmlBackground: 'rgba(0, 0, 0, 0)',
        bodyOverflow: 'hidden',
        bodyMargin: '0px',
        bodyFontSize: '13px',
        bodyColor: 'rgb(238, 241, 244)',
        frames: ['pulse', 'redblink', 'slidedown'],
      });
      expect(facts.rootHeight).toBe(facts.viewportHeight);
    });
  });
});
