// Makes every select in the document behave alike: a header over its option list in the
// current language, and pick-only fields that typing cannot change (unless marked editable
// with `data-editable`).
import { t } from '../i18n/i18n';

export const SELECT_INPUT = 'input.mantine-Select-input';
export const SELECT_DROPDOWN = '.mantine-Select-dropdown';
const HEADER_CLASS = 'ys-select-header';
const FIXED_MARK = 'data-ys-pick-only';

function isEditable(input: HTMLInputElement): boolean {
  return input.hasAttribute('data-editable') && input.getAttribute('data-editable') !== 'false';
}

export function isPickOnlyInput(target: EventTarget | null): target is HTMLInputElement {
  return target instanceof HTMLInputElement && target.matches(SELECT_INPUT) && !isEditable(target);
}

function fixInput(input: HTMLInputElement): void {
  if (isEditable(input) || input.hasAttribute(FIXED_MARK)) return;
  input.setAttribute(FIXED_MARK, '');
  input.readOnly = true;
  input.style.cursor = 'pointer';
}

function fixDropdown(dropdown: Element): void {
  let header = dropdown.querySelector(`:scope > .${HEADER_CLASS}`);
  if (!header) {
    header = document.createElement('div');
    header.className = HEADER_CLASS;
    dropdown.prepend(header);
  }
  const text = t('common.selectOption');
  if (header.textContent !== text) header.textContent = text;
}

export function fixSelects(root: ParentNode = document): void {
  root.querySelectorAll<HTMLInputElement>(SELECT_INPUT).forEach(fixInput);
  root.querySelectorAll(SELECT_DROPDOWN).forEach(fixDropdown);
}

/** Whether a key pressed in a pick-only field must be swallowed. */
export function swallowsKey(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>) {
  if (event.ctrlKey || event.metaKey || event.altKey) return false;
  if (event.key === 'Backspace' || event.key === 'Delete') return true;
  return event.key.length === 1 && event.key !== ' ';
}

export function installSelectFixup(
  doc: Document = document,
  onLanguageChange?: (listener: () => void) => void,
): () => void {
  const run = () => fixSelects(doc);
  const nearSelect = (event: Event) => {
    const target = event.target;
    if (target instanceof Element) {
      const input = target
        .closest('.mantine-Select-root')
        ?.querySelector<HTMLInputElement>(SELECT_INPUT);
      if (input) fixInput(input);
    }
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (isPickOnlyInput(event.target) && swallowsKey(event)) {
      event.preventDefault();
      event.stopPropagation();
    }
  };
  // Header texts only change with the language; new nodes get theirs from the observer.
  let scheduled = false;
  const observer = new MutationObserver(() => {
    if (scheduled) return;
    scheduled = true;
    queueMicrotask(() => {
      scheduled = false;
      run();
    });
  });
  const start = () => {
    run();
    observer.observe(doc.documentElement, { childList: true, subtree: true });
  };
  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
  doc.addEventListener('pointerdown', nearSelect, true);
  doc.addEventListener('focusin', nearSelect, true);
  doc.addEventListener('keydown', onKeyDown, true);
  onLanguageChange?.(run);
  return () => {
    observer.disconnect();
    doc.removeEventListener('pointerdown', nearSelect, true);
    doc.removeEventListener('focusin', nearSelect, true);
    doc.removeEventListener('keydown', onKeyDown, true);
  };
}
