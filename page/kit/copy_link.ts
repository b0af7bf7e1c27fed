// Copying a task's short link: a middle click on an open button copies the
// link instead of opening the request.
import { BRIX_SHORT_LINK_BASE } from '../core/build_settings';

/** The task number, a colon, an empty line, and the task's short link. */
export function requestLinkText(tno: string, base: string = BRIX_SHORT_LINK_BASE): string {
  return `${tno}:\n\n${base}${tno}`;
}

/** Copies text with the asynchronous clipboard, else with the copy command. True when copied. */
export async function copyToClipboard(text: string): Promise<boolean> {
  try {
    if (typeof navigator !== 'undefined' && navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return true;
    }
  } catch {
    // falls through to the copy command
  }
  try {
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.top = '-1000px';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    const copied = document.execCommand('copy');
    area.remove();
    return copied;
  } catch {
    return false;
  }
}

/** A mouse-down handler: the middle button copies the task's link; other buttons pass unchanged. */
export function copyLinkOnMiddleClick(tno: string): (event: MouseEvent) => void {
  return (event) => {
    if (event.button !== 1) return;
    event.preventDefault();
    void copyToClipboard(requestLinkText(tno));
  };
}
