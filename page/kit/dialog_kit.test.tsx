// @vitest-environment jsdom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ModalShell } from './ModalShell';
import { descriptionField, NoteField } from './NoteField';

let root: HTMLElement | null = null;
function mount(node: preact.ComponentChild): HTMLElement {
  const el = document.createElement('div');
  root = el;
  document.body.append(el);
  act(() => render(node, el));
  return el;
}
afterEach(() => {
  const el = root;
  if (!el) return;
  act(() => render(null, el));
  el.remove();
  root = null;
});

function press(target: Element, release: Element = target) {
  act(() => {
    target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    release.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
    // A press and release on different elements clicks their common ancestor.
    const clicked = target.contains(release) ? release : release.contains(target) ? release : target.parentElement!;
    clicked.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  });
}

describe('descriptionField', () => {
  it.each([
    ['', {}],
    ['  \n\t ', {}],
    ['  oprava\nbugu \n', { description: 'oprava\nbugu' }],
    ['hotovo', { description: 'hotovo' }],
  ])('of %j is %j', (note, field) => {
    expect(descriptionField(note)).toEqual(field);
  });
});

describe('NoteField', () => {
  it('reports each edit whole and takes at most 2000 characters', () => {
    const onChange = vi.fn();
    const el = mount(<NoteField value="" onChange={onChange} />);
    const area = el.querySelector('textarea')!;
    expect(area.maxLength).toBe(2000);
    expect(area.rows).toBe(2);
    expect(area.placeholder).toBe('Co se na požadavku dělalo…');
    expect(el.querySelector('label')!.textContent).toBe('Poznámka (volitelné)');
    area.value = 'ahoj';
    act(() => void area.dispatchEvent(new Event('input', { bubbles: true })));
    expect(onChange).toHaveBeenCalledWith('ahoj');
  });
});

describe('ModalShell', () => {
  it('over a view: a click on the backdrop closes, a click in the card or a drag out of it does not', () => {
    const onClose = vi.fn();
    const el = mount(
      <ModalShell onClose={onClose} width={400}>
        <p>obsah</p>
      </ModalShell>,
    );
    const backdrop = el.querySelector('[data-dialog-backdrop]')!;
    const inside = el.querySelector('p')!;
    press(inside);
    expect(onClose).not.toHaveBeenCalled();
    press(inside, backdrop);
    expect(onClose).not.toHaveBeenCalled();
    press(backdrop);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['in a window of its own', { bare: true }, { width: '400px', maxHeight: `${Math.round(0.92 * screen.availHeight)}px`, height: '' }],
    ['filling its window', { bare: true, fill: true }, { width: '100%', maxHeight: 'none', height: '100vh' }],
    ['over a view', {}, { width: '400px', maxHeight: '88vh', height: '' }],
  ])('%s has the card size of its form', (_form, props, size) => {
    const el = mount(<ModalShell onClose={() => undefined} width={400} {...props} />);
    const card = el.querySelector<HTMLElement>('[data-dialog-card]')!;
    expect({ width: card.style.width, maxHeight: card.style.maxHeight, height: card.style.height }).toEqual(size);
    expect(el.querySelector('[data-dialog-backdrop]') !== null).toBe(!('bare' in props));
  });
});
