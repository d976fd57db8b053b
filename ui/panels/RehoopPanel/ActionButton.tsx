import { InfoDot } from '../../controls/InfoDot';
import { type MessageKey, translate } from '../../messages/i18n';

/** A button of the layout with its explanation beside it. */
export function ActionButton({ label, info, disabled, onClick }: { label: MessageKey; info?: MessageKey; disabled?: boolean; onClick: () => void }) {
  return (
    <span className="rehoop-action">
      <button type="button" className="btn" disabled={disabled} onClick={onClick}>
        {translate(label)}
      </button>
      {info && <InfoDot text={translate(info)} label={translate(label)} />}
    </span>
  );
}
