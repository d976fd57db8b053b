// The small picture of one block's stitches on its colour button.
import { useEffect, useRef } from 'react';
import type { StitchBlock } from '../../engine/operations/files';

const SIDE = 20;
const PAD = 3;
// Steps shorter than this (device pixels) are not drawn: a dense fill would otherwise cost thousands of segments per row.
const MIN_STEP = 0.6;

function drawThumb(canvas: HTMLCanvasElement, block: StitchBlock): void {
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.round(SIDE * ratio);
  canvas.height = Math.round(SIDE * ratio);
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  const points = block.stitches;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const p of points) {
    if (p.cmd !== 'stitch') continue;
    minX = Math.min(minX, p.x);
    minY = Math.min(minY, p.y);
    maxX = Math.max(maxX, p.x);
    maxY = Math.max(maxY, p.y);
  }
  if (!Number.isFinite(minX)) return;
  const inner = (SIDE - 2 * PAD) * ratio;
  const scale = inner / Math.max(maxX - minX, maxY - minY, 1e-6);
  const ox = PAD * ratio + (inner - (maxX - minX) * scale) / 2;
  const oy = PAD * ratio + (inner - (maxY - minY) * scale) / 2;
  ctx.strokeStyle = block.color.hex;
  ctx.lineJoin = 'round';
  ctx.lineWidth = Math.max(1, ratio);
  ctx.beginPath();
  let last: { x: number; y: number } | null = null;
  for (const p of points) {
    if (p.cmd !== 'stitch') {
      last = null;
      continue;
    }
    const x = ox + (p.x - minX) * scale;
    const y = oy + (p.y - minY) * scale;
    if (!last) ctx.moveTo(x, y);
    else if (Math.hypot(x - last.x, y - last.y) < MIN_STEP) continue;
    else ctx.lineTo(x, y);
    last = { x, y };
  }
  ctx.stroke();
}

export function BlockThumb({ block }: { block: StitchBlock }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    if (canvas.current) drawThumb(canvas.current, block);
  }, [block]);
  return <canvas ref={canvas} className="stitch-block-thumb" style={{ width: SIDE, height: SIDE }} aria-hidden="true" />;
}
