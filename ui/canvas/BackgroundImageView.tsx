// The background image under the objects and, while it is selected with a
// tool that takes its handles, its dashed frame turned with it: eight scale handles and a
// turn handle 18 px above the top edge unless the image is locked. A running
// image drag shows its box and turn in place of the stored ones.
import { useStore } from 'zustand';
import type { BackgroundImage } from '../model/project';
import type { GestureStore, HandlePress } from '../tools';
import { ScaleGrips, TurnGrip } from './SelectionFrame';

const ROTATE_OFFSET_PX = 18;

function useShownImage(image: BackgroundImage, gesture: GestureStore) {
  const preview = useStore(gesture, (s) => s.image);
  return preview ?? { x: image.xMm, y: image.yMm, w: image.widthMm, h: image.heightMm, deg: image.rotationDeg ?? 0 };
}

export function BackgroundImageView({ image, gesture }: { image: BackgroundImage; gesture: GestureStore }) {
  const { x, y, w, h, deg } = useShownImage(image, gesture);
  if (!image.visible) return null;
  return (
    <image
      className="ss-bg-image"
      href={image.dataUrl}
      x={x}
      y={y}
      width={w}
      height={h}
      opacity={image.opacity}
      preserveAspectRatio="none"
      transform={deg ? `rotate(${deg} ${x + w / 2} ${y + h / 2})` : undefined}
      pointerEvents="none"
    />
  );
}

export function ImageFrame({
  image,
  gesture,
  px,
  touch,
  prefix,
  onHandle,
}: {
  image: BackgroundImage;
  gesture: GestureStore;
  px: number;
  touch: boolean;
  /** What the handles' press names start with, for the tool that takes them. */
  prefix: string;
  onHandle: HandlePress;
}) {
  const { x, y, w, h, deg } = useShownImage(image, gesture);
  const box = { minX: x, minY: y, maxX: x + w, maxY: y + h };
  const half = (touch ? 7 : 4) / px;
  return (
    <g className="ss-image-frame" transform={deg ? `rotate(${deg} ${x + w / 2} ${y + h / 2})` : undefined}>
      <rect x={x} y={y} width={w} height={h} fill="none" stroke="var(--accent)" strokeWidth={1.6 / px} strokeDasharray={`${5 / px} ${3 / px}`} pointerEvents="none" />
      {!image.locked && (
        <>
          <TurnGrip box={box} px={px} half={half} offsetPx={ROTATE_OFFSET_PX} handle={`${prefix}rotate`} onHandle={onHandle} />
          <ScaleGrips box={box} px={px} half={half} prefix={prefix} onHandle={onHandle} />
        </>
      )}
    </g>
  );
}
