// @vitest-environment jsdom
import { render } from 'preact';
import { beforeAll, expect, it } from 'vitest';
import { replaceChangedTexts } from './fresh_text';

beforeAll(() => replaceChangedTexts());

function Clock(props: { time: string; rows: string[] }) {
  return (
    <div id="clock">
      <span id="time">{props.time}</span>
      <ul>
        {props.rows.map((row) => (
          <li>
            {row} · {props.time}
          </li>
        ))}
      </ul>
    </div>
  );
}

const texts = (root: Element) => [...root.querySelectorAll('span, li')].map((el) => el.textContent);

it('writes a changed text as a new node and keeps the node of an unchanged one', () => {
  const root = document.createElement('div');
  render(<Clock time="0:59" rows={['a', 'b']} />, root);
  const timeNode = root.querySelector('#time')!.firstChild;
  const rowNode = root.querySelector('li')!.firstChild;

  render(<Clock time="1:00" rows={['a', 'b']} />, root);
  expect(texts(root)).toEqual(['1:00', 'a · 1:00', 'b · 1:00']);
  expect(root.querySelector('#time')!.firstChild).not.toBe(timeNode);
  expect(root.querySelector('#time')!.childNodes).toHaveLength(1);
  expect(root.querySelector('li')!.firstChild).toBe(rowNode);
  expect(timeNode!.textContent).toBe('0:59'); // the old node was never rewritten
});

it('renders texts that repeat among siblings, numbers and swaps in the right order', () => {
  const root = document.createElement('div');
  render(<Clock time="0:00" rows={['x', 'x', 'y']} />, root);
  render(<Clock time="0:00" rows={['y', 'x', 'x']} />, root);
  expect(texts(root)).toEqual(['0:00', 'y · 0:00', 'x · 0:00', 'x · 0:00']);
  render(
    <p id="n">
      {1}
      {2}
    </p>,
    root,
  );
  render(
    <p id="n">
      {2}
      {1}
    </p>,
    root,
  );
  expect(root.querySelector('#n')!.textContent).toBe('21');
});
