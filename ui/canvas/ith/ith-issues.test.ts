import { beforeAll, describe, expect, it } from 'vitest';
import type { IthIssue } from '../../engine/operations/files';
import { setLocale } from '../../messages/i18n';
import { ithIssueChip } from './ith-issues';

beforeAll(() => setLocale('en'));

const issue = (objectId: string, messageKey: string): IthIssue => ({ objectId, objectName: `Pouch ${objectId}`, stage: 'ith-validation', messageKey });

describe("the status chip of the in-the-hoop layout's problems", () => {
  it.each([
    [[], null],
    [[issue('a', 'ith.error.motifOutside')], 'Pouch a: motif only partly inside'],
    [[issue('a', 'ith.error.overlap'), issue('a', 'ith.error.motifOutside'), issue('b', 'ith.error.overlap')], 'Pouch a: overlaps another ITH object (+1 more)'],
  ])('%o reads %s', (issues, text) => {
    expect(ithIssueChip(issues)?.text ?? null).toBe(text);
  });

  it("titles the chip with the issue's own text and points at its object", () => {
    const chip = ithIssueChip([issue('b', 'ith.error.overlap')])!;
    expect(chip.objectId).toBe('b');
    expect(chip.title).not.toBe(chip.text);
    expect(chip.title.length).toBeGreaterThan(0);
  });
});

describe("the in-the-hoop layout's problems of a project", () => {
  it('are found once per project record, however many parts of the window ask', async () => {
    const { ithIssues } = await import('./ith-issues');
    let runs = 0;
    const core = { expandIthProject: () => (runs++, { project: {}, owners: {}, issues: [issue('a', 'ith.error.overlap')] }) } as never;
    const project = { objects: [{ params: { mode: 'ith' } }] } as never;
    const first = ithIssues(core, project);
    expect(ithIssues(core, project)).toBe(first);
    ithIssues(core, { objects: [{ params: { mode: 'ith' } }] } as never);
    expect(runs).toBe(2);
  });
});
