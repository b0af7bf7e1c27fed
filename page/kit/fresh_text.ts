// Changed texts are written as new text nodes, not into the old ones.
//
// Preact brings a changed text up to date by writing the node's data in
// place. WebKit answers a text node's data changing under a shown page by
// running the display's frame clock (some twenty frames, each a wake-up of
// both processes), where a new node in the old one's place costs one layout.
// The strip's time changes every second all day, so that was most of the
// program's idle CPU beyond the engine's own. Keying each text by its value
// makes a changed text a different child: Preact removes the old node and
// inserts a new one; an unchanged text keeps its node.
import { options, type VNode } from 'preact';

let installed = false;

/** Makes every view of this page replace a changed text's node instead of rewriting it (once per page). */
export function replaceChangedTexts(): void {
  if (installed) return;
  installed = true;
  const previous = options.vnode;
  options.vnode = (vnode: VNode) => {
    // Text vnodes are the ones without a type; their props are the text itself.
    if (vnode.type === null && vnode.key == null) (vnode as { key: unknown }).key = String(vnode.props);
    previous?.(vnode);
  };
}
