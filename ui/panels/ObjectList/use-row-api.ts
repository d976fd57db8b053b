// The rows hold one unchanging api, so a row redraws only when its own
// props change; each call is answered with the panel's latest render.
import { useMemo, useRef } from 'react';
import type { RowApi } from './ObjectRow';

export function useRowApi(live: RowApi): RowApi {
  const liveRef = useRef(live);
  liveRef.current = live;
  return useMemo<RowApi>(
    () => ({
      click: (id, event) => liveRef.current.click(id, event),
      dragStart: (id, event) => liveRef.current.dragStart(id, event),
      dragEnd: () => liveRef.current.dragEnd(),
      contextMenu: (id, event) => liveRef.current.contextMenu(id, event),
      toggle: (id, field) => liveRef.current.toggle(id, field),
      move: (id, step) => liveRef.current.move(id, step),
      rename: (id, name) => liveRef.current.rename(id, name),
    }),
    [],
  );
}
