// The arrangement strips take the focus to their first field when they open
// and give it back where it was when they close, unless a modal took it.
// On a touch screen a focused number field would raise the number pad
// unasked, so there the focus stays where it was.
import { useEffect, useRef } from 'react';
import { isTouchPrimary } from '../../host/platform';

export function useStripFocus(active: boolean) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!active) return;
    const before = document.activeElement as HTMLElement | null;
    if (!isTouchPrimary()) box.current?.querySelector<HTMLInputElement>('input')?.focus();
    return () => {
      if (!document.querySelector('[aria-modal="true"]')) before?.focus?.();
    };
  }, [active]);
  return box;
}
