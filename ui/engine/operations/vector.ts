// The vector drawings of a design, as the interface exports them: SVG in
// millimetres and DXF (release 2000, one layer per visible object).

import type { Project } from '../../model/project';
import { AnswerShapeError, type OperationTable } from './bridge';

export interface VectorOperations {
  /** The visible stitched objects as they will look, framed with a 2 mm margin. */
  exportSvg(project: Project): string;
  /** Every visible object's outline flattened at 0.1 mm, one layer per object. */
  exportDxf(project: Project): string;
}

const toText = (value: unknown): string => {
  if (typeof value !== 'string') throw new AnswerShapeError('a vector drawing must come back as text');
  return value;
};

export const VECTOR_OPERATIONS: OperationTable<VectorOperations> = {
  exportSvg: { answer: toText },
  exportDxf: { answer: toText },
};
