-- The history rows a prune removes: older than :dias days by the server's
-- clock, except each integration's last published set in each folder (what
-- --verify and the next publish compare with) and its last successful
-- automatic day (where a missed run starts again).
select h.id_historico_neogrid id_historico_neogrid
  from orbex_ven.historico_neogrid h
 where h.data_integracao < add_days(server_now(), -:dias)
   and h.id_historico_neogrid <> nvl((select max(u.id_historico_neogrid)
                                        from orbex_ven.historico_neogrid u
                                       where u.id_integracao_neogrid = h.id_integracao_neogrid
                                         and u.automatico = 1
                                         and u.mensagem_integracao is null
                                         and u.data_final = (select max(v.data_final)
                                                               from orbex_ven.historico_neogrid v
                                                              where v.id_integracao_neogrid = h.id_integracao_neogrid
                                                                and v.automatico = 1
                                                                and v.mensagem_integracao is null)), -1)
   and not (exists (select 1
                      from orbex_ven.historico_neogrid_arquivo a
                     where a.id_historico_neogrid = h.id_historico_neogrid)
            and h.id_historico_neogrid = (select max(u.id_historico_neogrid)
                                            from orbex_ven.historico_neogrid u
                                           where u.id_integracao_neogrid = h.id_integracao_neogrid
                                             and nvl(u.caminho_arquivos, '-') = nvl(h.caminho_arquivos, '-')
                                             and exists (select 1
                                                           from orbex_ven.historico_neogrid_arquivo x
                                                          where x.id_historico_neogrid = u.id_historico_neogrid)))
