// What the background picture's section writes: a turn kept within one
// circle, a width that keeps the picture's proportions, the opacity as the
// slider shows it.
import type { BackgroundImage } from '../../model/project';

/** Whole degrees 0 … 359: the field and both quarter-turn buttons land here. */
export function normalizedTurn(deg: number): number {
  if (!Number.isFinite(deg)) return 0;
  return ((Math.round(deg) % 360) + 360) % 360;
}

/** A new width with the height that keeps the picture's aspect ratio. */
export function resizedTo(image: BackgroundImage, widthMm: number): Pick<BackgroundImage, 'widthMm' | 'heightMm'> {
  const ratio = image.widthMm > 0 ? image.heightMm / image.widthMm : 1;
  return { widthMm, heightMm: widthMm * ratio };
}

/** The slider's whole percent, 10 … 100. */
export const opacityPercent = (opacity: number): number => Math.min(100, Math.max(10, Math.round(opacity * 100)));
