// The job's action buttons. While one of them runs, all four are disabled and the running one
// shows that it is busy.
import { Button } from '@mantine/core';
import { useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { confirmDialog } from '../../kit/confirm';
import { showErrorToast, showToast } from '../../kit/toasts';
import { useTexts } from '../../i18n/useTexts';
import { Icon } from '../../kit/icons';
import { useCancelJob, useDeleteDraft, useRerunJob, useSubmitJob } from '../mutations';
import { isActiveStatus } from '../../data/jobStatus';
import type { Job } from '../../data/rows';
import { mayRerun } from './jobDerived';

type Action = 'delete' | 'submit' | 'cancel' | 'rerun';

export interface JobActionsProps {
  job: Job;
  isAdmin: boolean;
  /** Called after a rerun, before going to the new job: the tab selection starts over. */
  onRerun: () => void;
}

export function JobActions({ job, isAdmin, onRerun }: JobActionsProps) {
  const { t } = useTexts();
  const navigate = useNavigate();
  const [running, setRunning] = useState<Action | null>(null);
  const submit = useSubmitJob();
  const cancel = useCancelJob();
  const deleteDraft = useDeleteDraft();
  const rerun = useRerunJob();

  const run = async (action: Action, work: () => Promise<void>) => {
    if (running) return;
    setRunning(action);
    try {
      await work();
    } catch (error) {
      showErrorToast(error);
    } finally {
      setRunning(null);
    }
  };

  const onDelete = () =>
    run('delete', async () => {
      const confirmed = await confirmDialog({
        title: t('job.deleteDraft'),
        message: t('job.deleteDraftConfirm'),
        confirmLabel: t('job.deleteDraft'),
        cancelLabel: t('common.cancel'),
      });
      if (!confirmed) return;
      await deleteDraft.mutateAsync(job);
      showToast({ type: 'success', message: t('job.draftDeleted') });
      void navigate('/jobs');
    });

  const onSubmit = () =>
    run('submit', async () => {
      await submit.mutateAsync(job.id);
      showToast({ type: 'success', message: t('newJob.success') });
    });

  const onCancel = () =>
    run('cancel', async () => {
      const confirmed = await confirmDialog({
        title: t('job.cancel'),
        message: t('job.cancelConfirm'),
        confirmLabel: t('job.cancel'),
        cancelLabel: t('common.back'),
      });
      if (!confirmed) return;
      await cancel.mutateAsync(job.id);
      showToast({ type: 'info', message: t('job.cancelled') });
    });

  const onRerunClick = () =>
    run('rerun', async () => {
      const copy = await rerun.mutateAsync(job);
      showToast({ type: 'success', message: t('job.rerunQueued') });
      onRerun();
      void navigate(`/jobs/${copy.id}`);
    });

  const common = (action: Action) => ({
    disabled: running !== null && running !== action,
    loading: running === action,
  });

  return (
    <>
      {job.status === 'draft' && (
        <>
          <Button
            id="job-delete-draft-btn"
            color="red"
            variant="subtle"
            leftSection={<Icon name="trashcan" size={16} />}
            onClick={() => void onDelete()}
            {...common('delete')}
          >
            {t('job.deleteDraft')}
          </Button>
          <Button
            id="job-submit-draft-btn"
            leftSection={<Icon name="rocket" size={16} />}
            onClick={() => void onSubmit()}
            {...common('submit')}
          >
            {t('job.submit')}
          </Button>
        </>
      )}
      {isActiveStatus(job.status) && (
        <Button
          id="job-cancel-btn"
          color="red"
          variant="light"
          leftSection={<Icon name="cancel" size={16} />}
          onClick={() => void onCancel()}
          {...common('cancel')}
        >
          {t('job.cancel')}
        </Button>
      )}
      {mayRerun(job, isAdmin) && (
        <Button
          id="job-rerun-btn"
          variant="default"
          leftSection={<Icon name="redo" size={16} />}
          onClick={() => void onRerunClick()}
          {...common('rerun')}
        >
          {t('job.rerun')}
        </Button>
      )}
    </>
  );
}
