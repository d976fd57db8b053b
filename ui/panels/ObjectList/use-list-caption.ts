// The line under the list's actions: what the last action said, a fading
// message gone after four seconds, else the list's own caption.
import { useEffect, useState } from 'react';
import type { Caption } from './ObjectListActions';

export function useListCaption() {
  const [caption, setCaption] = useState<Caption | null>(null);
  useEffect(() => {
    if (!caption?.fades) return;
    const timer = setTimeout(() => setCaption(null), 4000);
    return () => clearTimeout(timer);
  }, [caption]);
  return { caption, setCaption };
}
