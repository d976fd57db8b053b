import { useEffect, useMemo, useState } from 'react';
import { FieldRow } from '../../controls/FieldRow';
import { CancelFooter, ModalShell } from '../../controls/ModalShell';
import { NumberField, NumberFieldModeContext } from '../../controls/NumberField';
import type { Core } from '../../engine/core';
import { requestRedworkPreview } from '../../engine/redwork-client';
import type { RedworkRoutePreview } from '../../engine/redwork-jobs';
import { translate } from '../../messages/i18n';
import { runningDefaults } from '../../model/settings/settings-store';
import {
  type ColourGroup,
  type PictureColours,
  type RedworkTargets,
  type ViewBox,
  applyRedwork,
  colourGroups,
  initialStitchLength,
  needsHalo,
  pictureColours,
  pictureFrame,
  previewTotals,
} from './redwork-dialog';
import type { RedworkRequest } from '../../editor/redwork-request';
import { RedworkPicture } from './RedworkPicture';
import '../dialogs.css';

export interface RedworkDialogProps extends RedworkTargets {
  readonly core: Pick<Core, 'pathBoxes' | 'contrastVariant'>;
  readonly request: RedworkRequest;
  readonly onClose: () => void;
  /** The worker's route preview; tests give their own. */
  readonly preview?: typeof requestRedworkPreview;
}

type Preview = { readonly routes: RedworkRoutePreview[] } | { readonly error: string } | null;

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));
const isAbort = (error: unknown) => errorText(error) === 'cancelled';

// The running preview follows the groups and the gap; each change calls off the one before.
function useRoutePreview(groups: readonly ColourGroup[], gapMm: number, preview: typeof requestRedworkPreview): Preview {
  const [result, setResult] = useState<Preview>(null);
  useEffect(() => {
    const abort = new AbortController();
    setResult(null);
    preview(
      groups.map((g) => g.path),
      gapMm,
      abort.signal,
    ).then(
      (routes) => abort.signal.aborted || setResult({ routes }),
      (error: unknown) => abort.signal.aborted || isAbort(error) || setResult({ error: errorText(error) }),
    );
    return () => abort.abort();
  }, [gapMm, groups, preview]);
  return result;
}

/** Turns the requested line objects into one redwork line per colour, after a preview of the routes. */
export function RedworkDialog({ core, request, onClose, editor, stitchFiles, preview = requestRedworkPreview }: RedworkDialogProps) {
  const groups = useMemo(() => colourGroups(request.objects, request.palette), [request]);
  const frame = useMemo<ViewBox | null>(() => pictureFrame(core.pathBoxes(groups.map((g) => g.path))), [core, groups]);
  const colours = useMemo<PictureColours>(() => pictureColours(groups, core.contrastVariant), [core, groups]);
  const [gapMm, setGapMm] = useState(0);
  const [stitchLenMm, setStitchLenMm] = useState(() => initialStitchLength(request.objects, Number(runningDefaults().stitchLenMm) || 2.5));
  const [applying, setApplying] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const routes = useRoutePreview(groups, gapMm, preview);
  const shown = routes && 'routes' in routes ? routes.routes : null;
  const previewError = routes && 'error' in routes ? translate('redwork.failed', { msg: routes.error }) : null;
  const alert = failure ?? previewError;

  const apply = async () => {
    setApplying(true);
    setFailure(null);
    try {
      const result = await applyRedwork(request, { gapMm, stitchLenMm, name: translate('redwork.name') }, { editor, stitchFiles });
      if (result === 'done') onClose();
      else setFailure(translate('redwork.stale'));
    } catch (error) {
      setFailure(translate('redwork.failed', { msg: errorText(error) }));
    } finally {
      setApplying(false);
    }
  };

  const totals = shown && previewTotals(shown);
  const status = applying || (!totals && !alert) ? translate('redwork.calculating') : totals ? translate('redwork.previewStats', { n: totals.routes, m: totals.jumps, k: totals.connectors }) : '';
  return (
    <ModalShell
      title={translate('redwork.title')}
      onClose={onClose}
      width={820}
      closeOnBackdrop={false}
      closeDisabled={applying}
      className="redwork-modal"
      footer={
        <CancelFooter
          onCancel={onClose}
          label={translate('common.apply')}
          onPrimary={() => void apply()}
          disabled={!shown}
          busy={applying}
        />
      }
    >
      <p className="hint">{translate('redwork.classicHint')}</p>
      <p>{translate('redwork.sources', { n: request.objects.length, m: groups.length })}</p>
      {frame && (
        <RedworkPicture frame={frame} colours={colours} groups={groups} routes={shown} halo={(hex) => needsHalo(hex, colours.ground, core.contrastVariant)} />
      )}
      <NumberFieldModeContext.Provider value="stepper">
        <div className="redwork-fields">
          <FieldRow label={translate('redwork.gap')} info={translate('redwork.gapHint')}>
            <NumberField label={translate('redwork.gap')} value={gapMm} min={0} max={1} step={0.05} digits={2} disabled={applying} onCommit={setGapMm} />
          </FieldRow>
          <FieldRow label={translate('param.stitchLen')}>
            <NumberField label={translate('param.stitchLen')} value={stitchLenMm} min={1} max={5} step={0.1} digits={1} disabled={applying} onCommit={setStitchLenMm} />
          </FieldRow>
        </div>
      </NumberFieldModeContext.Provider>
      <p className="hint">{translate('redwork.startLegend')}</p>
      <p className="redwork-status" aria-live="polite">
        {status}
      </p>
      {alert && (
        <p className="dialog-alert" role="alert">
          {alert}
        </p>
      )}
    </ModalShell>
  );
}
