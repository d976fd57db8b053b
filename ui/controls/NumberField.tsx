import { createContext, useContext, useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent as ReactKeyboardEvent, PointerEvent as ReactPointerEvent } from 'react';
import { isTouchPrimary } from '../host/platform';
import { currentLocale, translate } from '../messages/i18n';
import { activeNumberField, useActiveNumberField } from './active-number-field';
import { Grouping, clampAndRound, formatFieldNumber, typedValue } from './number-text';
import { type ScrubDirection, ScrubGesture, type ScrubPhase } from './scrub-gesture';

export type NumberFieldMode = 'scrub' | 'stepper';

/** How the fields inside a context adjust: dialogs with many fields choose "stepper". */
export const NumberFieldModeContext = createContext<NumberFieldMode>('scrub');
/** What the surrounding section edits (the tab and the selected objects); a change cancels a running edit. */
export const EditIdentityContext = createContext('');

const COMMIT_EPSILON = 1e-9;

export interface NumberFieldProps {
  value: number;
  min: number;
  max: number;
  step: number;
  /** Decimals shown; 0 shows whole numbers. */
  digits?: number;
  unit?: string;
  disabled?: boolean;
  label: string;
  title?: string;
  warning?: string;
  adjustable?: boolean;
  /** While typing: the value the text would commit, or null. Null again when the edit ends. */
  onDraftChange?: (value: number | null) => void;
  onCommit: (value: number) => void;
}

interface ScrubView {
  phase: ScrubPhase;
  value: number | null;
  direction: ScrubDirection;
}

const IDLE_SCRUB: ScrubView = { phase: 'idle', value: null, direction: 0 };

export function NumberField(props: NumberFieldProps) {
  const { value, min, max, step, digits = 1, unit, disabled = false, label, title, warning, adjustable = true } = props;
  const mode = useContext(NumberFieldModeContext);
  const section = useContext(EditIdentityContext);
  const identity = `${section}|${min}|${max}|${step}|${digits}|${unit ?? ''}|${label}`;
  const inputRef = useRef<HTMLInputElement>(null);
  const [draft, setDraftState] = useState<string | null>(null);
  const draftRef = useRef<string | null>(null);
  const cancelledRef = useRef(false);
  const [focused, setFocused] = useState(false);
  const [scrub, setScrub] = useState<ScrubView>(IDLE_SCRUB);
  const editing = useActiveNumberField((state) => state.field !== null && state.field === inputRef.current);
  const descriptionId = useId();
  const latest = useRef(props);
  latest.current = props;
  const identityRef = useRef(identity);
  identityRef.current = identity;

  const setDraft = (text: string | null) => {
    draftRef.current = text;
    setDraftState(text);
  };
  const binding = () => ({ identity, cancelEdit: () => cancelEdit() });

  const cancelEdit = () => {
    cancelledRef.current = true;
    setDraft(null);
    latest.current.onDraftChange?.(null);
  };

  const commitIfChanged = (next: number) => {
    if (Math.abs(next - latest.current.value) > COMMIT_EPSILON) latest.current.onCommit(next);
  };

  const gesture = useMemo(
    () =>
      new ScrubGesture({
        owner: () => ({ identity: identityRef.current, value: latest.current.value }),
        bounds: () => ({ min: latest.current.min, max: latest.current.max, step: latest.current.step, digits: latest.current.digits ?? 1 }),
        show: (phase, shown, direction) => setScrub({ phase, value: shown, direction }),
        dragStarted: () => {
          const input = inputRef.current;
          if (input && document.activeElement === input) {
            cancelEdit();
            input.blur();
          }
        },
        commit: (next) => latest.current.onCommit(next),
        tap: () => {
          const input = inputRef.current;
          input?.focus();
          input?.select();
        },
      }),
    [],
  );
  useEffect(() => () => gesture.dispose(), [gesture]);

  // A change of what the field edits, or disabling it, ends a running edit or scrub without commit.
  useEffect(() => {
    gesture.cancel();
    const input = inputRef.current;
    if (!input) return;
    const active = activeNumberField.getState().field === input;
    if (active || document.activeElement === input) {
      if (active) activeNumberField.getState().end(input);
      if (draftRef.current !== null || active) {
        cancelEdit();
        input.blur();
      }
    }
  }, [identity, disabled, gesture]);
  useEffect(() => gesture.cancel(), [value, gesture]);

  useLayoutEffect(() => {
    if (focused) inputRef.current?.select();
  }, [focused]);

  const onFocus = () => {
    cancelledRef.current = false;
    setFocused(true);
    const input = inputRef.current;
    if (input && isTouchPrimary()) activeNumberField.getState().begin(input, binding());
  };

  const onBlur = () => {
    const text = draftRef.current;
    const cancelled = cancelledRef.current;
    cancelledRef.current = false;
    setFocused(false);
    if (inputRef.current) activeNumberField.getState().end(inputRef.current);
    if (text === null) return;
    setDraft(null);
    latest.current.onDraftChange?.(null);
    if (cancelled) return;
    const next = typedValue(text, currentLocale, min, max);
    if (next !== null) commitIfChanged(next);
  };

  const stepBy = (direction: 1 | -1) => {
    if (disabled) return;
    if (draftRef.current !== null) cancelEdit();
    cancelledRef.current = false;
    commitIfChanged(clampAndRound(value + direction * step, min, max));
  };

  const onKeyDown = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      event.currentTarget.blur();
    } else if (event.key === 'Escape') {
      event.stopPropagation();
      event.nativeEvent.stopPropagation();
      cancelEdit();
      event.currentTarget.blur();
    } else if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      stepBy(event.key === 'ArrowUp' ? 1 : -1);
    }
  };

  const scrubbing = mode === 'scrub' && adjustable && !disabled;
  const onBoxPointerDown = (event: ReactPointerEvent<HTMLSpanElement>) => {
    if (!scrubbing || draftRef.current !== null || document.activeElement === inputRef.current) return;
    gesture.pointerDown(event.nativeEvent, event.currentTarget);
  };

  const shownText =
    draft ?? (scrub.value !== null ? formatFieldNumber(scrub.value, digits) : formatFieldNumber(value, digits, focused ? Grouping.Plain : Grouping.Shown));
  const description = [warning, mode === 'scrub' && adjustable ? translate('num.scrubHint') : undefined].filter(Boolean).join(' ');
  const classes = ['numfield'];
  if (warning) classes.push('numfield-warning');
  if (!adjustable) classes.push('numfield-plain');
  if (adjustable && mode === 'stepper') classes.push('numfield-stepper');
  if (disabled) classes.push('numfield-disabled');
  if (editing) classes.push('numfield-editing');

  return (
    <span className={classes.join(' ')} title={title} data-scrub={scrub.phase} data-scrub-dir={scrub.direction}>
      {adjustable && (
        <StepButton label={translate('num.dec')} sign="−" disabled={disabled || value <= min} onStep={() => stepBy(-1)} />
      )}
      <span
        className="numfield-box"
        data-number-scrub={scrubbing ? '' : undefined}
        title={scrubbing ? translate('num.scrubHint') : undefined}
        onPointerDown={onBoxPointerDown}
        onPointerMove={(event) => gesture.pointerMove(event.nativeEvent)}
        onPointerUp={(event) => gesture.pointerUp(event.nativeEvent)}
        onPointerCancel={() => gesture.cancel()}
        onClickCapture={(event) => {
          if (gesture.takeSwallowedClick()) {
            event.preventDefault();
            event.stopPropagation();
          }
        }}
      >
        {scrubbing && <span className="numfield-track" aria-hidden="true" />}
        <span className="numfield-value">
          <span className="numfield-sizer" aria-hidden="true">
            <span>{formatFieldNumber(min, digits)}</span>
            <span>{formatFieldNumber(max, digits)}</span>
            <span>{formatFieldNumber(value, digits)}</span>
          </span>
          <input
            ref={inputRef}
            type="text"
            size={1}
            inputMode="decimal"
            autoComplete="off"
            autoCorrect="off"
            autoCapitalize="off"
            spellCheck={false}
            aria-label={label}
            aria-describedby={description ? descriptionId : undefined}
            data-signed={min < 0 ? '' : undefined}
            disabled={disabled}
            value={shownText}
            onFocus={onFocus}
            onBlur={onBlur}
            onKeyDown={onKeyDown}
            onChange={(event) => {
              gesture.cancel();
              setDraft(event.target.value);
              latest.current.onDraftChange?.(typedValue(event.target.value, currentLocale, min, max));
            }}
          />
        </span>
        {unit && <span className="numfield-unit">{unit}</span>}
        {scrubbing && <span className="numfield-track" aria-hidden="true" />}
      </span>
      {adjustable && (
        <StepButton label={translate('num.inc')} sign="+" disabled={disabled || value >= max} onStep={() => stepBy(1)} />
      )}
      {description && (
        <span id={descriptionId} hidden>
          {description}
        </span>
      )}
    </span>
  );
}

function StepButton({ label, sign, disabled, onStep }: { label: string; sign: string; disabled: boolean; onStep: () => void }) {
  return (
    <button
      type="button"
      className="numfield-step"
      tabIndex={-1}
      aria-label={label}
      disabled={disabled}
      // The typed draft stays in the input; the step counts from the committed value.
      onPointerDown={(event) => event.preventDefault()}
      onClick={onStep}
    >
      <span aria-hidden="true">{sign}</span>
    </button>
  );
}
